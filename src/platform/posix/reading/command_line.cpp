// The program's own command line, and how its failed writes end.
#include <csignal>

#include "platform/platform.h"
#include "platform/words_as_given.h"

namespace platform {

// The system hands the words over as they were given: nothing to convert.
int ReadOwnCommandLine(int argc, char** argv, CommandLineWords* line) { return WordsAsGiven(argc, argv, line); }

void LetFailedWritesReturn() {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace platform
