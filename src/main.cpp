// Ostmerrow: carries out one update job described by an argument file.
#include "job/command_line.h"
#include "job/run_sequence.h"
#include "run/codes.h"
#include "run/run_log.h"
#include "run/run_state.h"

int main(int argc, char** argv) {
    if (PrintVersion(argc, argv)) return 0;
    RunState run;
    run.inMiniNT = DetectMiniNT();
    if (ParseCommandLine(run, argc, argv) != 0) return static_cast<int>(ErrArgFile);
    OpenRunLog(run);
    return static_cast<int>(RunJob(run));
}
