// Ostmerrow: carries out one update job described by an argument file.
#include "job/program.h"
#include "run/run_state.h"

int main(int argc, char** argv) {
    RunState run;
    return static_cast<int>(RunProgram(run, argc, argv));
}
