// Ostmerrow: carries out one update job described by an argument file.
#include "job/program.h"
#include "platform/platform.h"
#include "run/codes.h"
#include "run/run_state.h"

int main(int argc, char** argv) {
    // Before any file is opened: a closed standard stream would give its
    // number to the log or the argument file, and the console lines would be
    // written into them.
    if (platform::OpenMissingStandardStreams() != 0) return static_cast<int>(ErrArgFile);
    RunState run;
    return static_cast<int>(RunProgram(run, argc, argv));
}
