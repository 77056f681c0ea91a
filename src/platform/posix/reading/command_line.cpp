// The program's own command line, its standard streams, and how its failed
// writes end.
#include <fcntl.h>

#include <cerrno>
#include <csignal>

#include "platform/platform.h"
#include "platform/words_as_given.h"

namespace platform {

// The system hands the words over as they were given: nothing to convert.
int ReadOwnCommandLine(int argc, char** argv, CommandLineWords* line) { return WordsAsGiven(argc, argv, line); }

int OpenMissingStandardStreams() {
    for (int stream = 0; stream <= 2; ++stream) {
        if (fcntl(stream, F_GETFD) != -1 || errno != EBADF) continue;
        // open takes the lowest free number, this one, as the lower ones are
        // open by now. Inherited: the commands' own standard stream.
        if (open("/dev/null", stream == 0 ? O_RDONLY : O_WRONLY) < 0) return errno;
    }
    return 0;
}

void LetFailedWritesReturn() {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace platform
