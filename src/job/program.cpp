/*
 * Takes the process's words to an exit code: StartProgram does the front steps, and when it
 * returns true RunProgram hands the same RunState to RunJob. When it returns false the run is over
 * and the exit code is already set.
 */
#include "job/program.h"

#include <utility>

#include "job/command_line.h"
#include "job/run_sequence.h"
#include "platform/platform.h"
#include "run/codes.h"
#include "run/run_log.h"

bool StartProgram(RunState& run, int argc, char** argv, ProgramWords* words, std::uint32_t* exitCode) {
    *exitCode = ErrArgFile;
    platform::CommandLineWords line;
    if (platform::ReadCommandLine(argc, argv, &line) != 0) return false;
    TakeWords(std::move(line), words);

    if (PrintVersion(words->Count(), words->argv.data())) {
        *exitCode = 0;
        return false;
    }
    // A staged copy that meets the file-size limit fails as a copy and is
    // emptied; the run itself goes on.
    platform::LetWritesFailAtFileSizeLimit();
    run.inMiniNT = DetectMiniNT();
    if (ParseCommandLine(run, words->Count(), words->argv.data(), words->line.exact) != 0) return false;
    // Opened last, so a version request or a refused command line ends without opening the log.
    OpenRunLog(run);
    return true;
}

std::uint32_t RunProgram(RunState& run, int argc, char** argv) {
    ProgramWords words;
    std::uint32_t exitCode = ErrArgFile;
    if (!StartProgram(run, argc, argv, &words, &exitCode)) return exitCode;
    return RunJob(run);
}
