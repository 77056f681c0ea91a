#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstring>

#include <vector>

#include "platform/platform.h"

namespace platform {

const char kPathSeparator = '/';
const char kPathSeparators[] = "/";
const char kPathListSeparator = ':';

int LastErrorCode() { return errno; }

std::string ErrorText(int code) { return std::strerror(code); }

std::string CurrentDirectory() {
    std::vector<char> buffer(PATH_MAX);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return std::string();
        buffer.resize(buffer.size() * 2);
    }
    return std::string(buffer.data());
}

int ChangeDirectory(const char* path) { return chdir(path) == 0 ? 0 : errno; }

bool PathExists(const char* path) {
    struct stat info = {};
    return stat(path, &info) == 0;
}

}  // namespace platform
