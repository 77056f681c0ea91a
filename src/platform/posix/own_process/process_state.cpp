// The program's own process on the host: its current directory, and how its
// failed writes end.
#include <unistd.h>
#include <cerrno>
#include <csignal>

#include "platform/platform.h"

namespace platform {

int ChangeDirectory(const char* path) { return chdir(path) == 0 ? 0 : errno; }

void LetFailedWritesReturn() {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace platform
