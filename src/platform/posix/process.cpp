#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>

#include "platform/platform.h"

namespace platform {

namespace {
// /bin/sh answers 127 for a command it cannot find; the Windows interpreter 1.
constexpr int kShellNotFound = 127;
constexpr int kInterpreterNotFound = 1;
}  // namespace

int RunCommandLine(const char* commandLine, int* startError) {
    std::fflush(nullptr);  // keep our own output ahead of the child's
    const int status = std::system(commandLine);
    if (status == -1) {
        *startError = errno;
        return -1;
    }
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    const int code = WEXITSTATUS(status);
    return code == kShellNotFound ? kInterpreterNotFound : code;
}

bool GetEnvironmentValue(const char* name, std::string* value) {
    const char* found = std::getenv(name);
    if (found == nullptr) return false;
    *value = found;
    return true;
}

int PutEnvironmentEntry(const std::string& entry) {
    // setenv keeps a copy of its own, and the C library keeps every copy it
    // made reachable: a replaced value is neither freed under a reader nor
    // lost as a leak, as a replaced putenv text would be.
    const std::size_t equals = entry.find('=');
    if (equals == std::string::npos || equals == 0) return EINVAL;
    const std::string name = entry.substr(0, equals);
    return setenv(name.c_str(), entry.c_str() + equals + 1, 1) == 0 ? 0 : errno;
}

}  // namespace platform
