// ostmerrow-scramble: scrambles, unscrambles and inspects the marked files of an update.
#include <cstdio>

#include "platform/platform.h"
#include "run/program_words.h"
#include "scramble/scramble_tool.h"

int main(int argc, char** argv) {
    // A write past the file-size limit must fail as a write, so that the
    // temporary is removed and OUT stays as it was.
    platform::LetWritesFailAtFileSizeLimit();
    ProgramWords words;
    if (!ReadToolWords("ostmerrow-scramble", argc, argv, &words)) return kScrambleExitUsage;
    return RunScrambleTool(words.Count(), words.argv.data(), stdout, stderr);
}
