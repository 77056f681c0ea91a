/*
 * Supplies the POSIX path separators and wraps errno and the working directory calls, with errno
 * values as error codes.
 */
#include <unistd.h>
#include <cerrno>
#include <climits>

#include <vector>

#include "platform/platform.h"

namespace platform {

const char kPathSeparator = '/';
const char kPathSeparators[] = "/";
const char kPathListSeparator = ':';

int LastErrorCode() { return errno; }

std::string CurrentDirectory() {
    std::vector<char> buffer(PATH_MAX);
    // ERANGE doubles the buffer, 4096 bytes to 8192; other errors give an empty string.
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return std::string();
        buffer.resize(buffer.size() * 2);
    }
    return std::string(buffer.data());
}

int ChangeDirectory(const char* path) { return chdir(path) == 0 ? 0 : errno; }

}  // namespace platform
