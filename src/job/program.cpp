#include "job/program.h"

#include "job/command_line.h"
#include "job/run_sequence.h"
#include "run/codes.h"
#include "run/run_log.h"

std::uint32_t RunProgram(RunState& run, int argc, char** argv) {
    if (PrintVersion(argc, argv)) return 0;
    run.inMiniNT = DetectMiniNT();
    if (ParseCommandLine(run, argc, argv) != 0) return ErrArgFile;
    OpenRunLog(run);
    return RunJob(run);
}
