#include "job/program.h"

#include <utility>

#include "job/command_line.h"
#include "job/run_sequence.h"
#include "platform/platform.h"
#include "run/codes.h"
#include "run/program_words.h"
#include "run/run_log.h"

std::uint32_t RunProgram(RunState& run, int argc, char** argv) {
    platform::CommandLineWords line;
    if (platform::ReadCommandLine(argc, argv, &line) != 0) return ErrArgFile;
    ProgramWords words;
    TakeWords(std::move(line), &words);

    if (PrintVersion(words.Count(), words.argv.data())) return 0;
    // A staged copy that meets the file-size limit fails as a copy and is
    // emptied; the run itself goes on.
    platform::LetWritesFailAtFileSizeLimit();
    run.inMiniNT = DetectMiniNT();
    if (ParseCommandLine(run, words.Count(), words.argv.data(), words.line.exact) != 0) return ErrArgFile;
    OpenRunLog(run);
    return RunJob(run);
}
