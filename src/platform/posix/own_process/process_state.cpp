// The program's own process on the host: its standard streams, its current
// directory, and how its failed writes end.
#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>

#include "platform/platform.h"

namespace platform {

int OpenMissingStandardStreams() {
    for (int stream = 0; stream <= 2; ++stream) {
        if (fcntl(stream, F_GETFD) != -1 || errno != EBADF) continue;
        // open takes the lowest free number, this one, as the lower ones are
        // open by now. Inherited: the commands' own standard stream.
        if (open("/dev/null", stream == 0 ? O_RDONLY : O_WRONLY) < 0) return errno;
    }
    return 0;
}

int ChangeDirectory(const char* path) { return chdir(path) == 0 ? 0 : errno; }

void LetFailedWritesReturn() {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace platform
