#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"

namespace platform {

// Windows has no file-size limit signal: such a write fails as a write already.
void LetWritesFailAtFileSizeLimit() {}

int ReadCommandLine(int argc, char** argv, CommandLineWords* line) { return ReadOwnCommandLine(argc, argv, line); }

int RunCommandLine(const char* commandLine, int* startError) {
    std::fflush(nullptr);  // keep our own output ahead of the child's
    errno = 0;
    const int code = std::system(commandLine);
    if (code == -1) *startError = errno;
    return code;
}

int PutEnvironmentEntry(const std::string& entry) {
    // The runtime copies the entry and also updates the process environment
    // block, which the commands started later inherit.
    return _putenv(entry.c_str());
}

}  // namespace platform
