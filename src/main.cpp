// Ostmerrow: carries out one update job described by an argument file.
#include "job/command_line.h"
#include "job/run_sequence.h"
#include "platform/platform.h"
#include "run/codes.h"
#include "run/run_log.h"
#include "run/run_state.h"

int main(int argc, char** argv) {
    if (PrintVersion(argc, argv)) return 0;
    // A staged copy that meets the file-size limit fails as a copy and is
    // emptied; the run itself goes on.
    platform::LetWritesFailAtFileSizeLimit();
    RunState run;
    run.inMiniNT = DetectMiniNT();
    if (ParseCommandLine(run, argc, argv) != 0) return static_cast<int>(ErrArgFile);
    OpenRunLog(run);
    return static_cast<int>(RunJob(run));
}
