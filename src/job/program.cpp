#include "job/program.h"

#include <string>
#include <vector>

#include "job/command_line.h"
#include "job/run_sequence.h"
#include "platform/platform.h"
#include "run/codes.h"
#include "run/run_log.h"

std::uint32_t RunProgram(RunState& run, int argc, char** argv) {
    platform::CommandLineWords line;
    if (platform::ReadCommandLine(argc, argv, &line) != 0) return ErrArgFile;
    std::vector<char*> words;
    for (std::string& word : line.words) words.push_back(&word[0]);
    words.push_back(nullptr);
    const int count = static_cast<int>(line.words.size());

    if (PrintVersion(count, words.data())) return 0;
    // A staged copy that meets the file-size limit fails as a copy and is
    // emptied; the run itself goes on.
    platform::LetWritesFailAtFileSizeLimit();
    run.inMiniNT = DetectMiniNT();
    if (ParseCommandLine(run, count, words.data(), line.exact) != 0) return ErrArgFile;
    OpenRunLog(run);
    return RunJob(run);
}
