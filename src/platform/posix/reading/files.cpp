/*
 * Answers path and error questions from errno and the process's working directory.
 * CurrentDirectory and AbsolutePath share one getcwd loop: the first turns its failure into an
 * empty string, the second returns its errno. A relative path is joined as text only, so "." and
 * ".." parts stay in the result.
 */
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

namespace {

// The current directory into `directory`. 0 or the errno of getcwd.
int ReadCurrentDirectory(std::string* directory) {
    std::vector<char> buffer(PATH_MAX);
    // ERANGE means the path did not fit, so the buffer doubles and getcwd runs again.
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return errno;
        buffer.resize(buffer.size() * 2);
    }
    directory->assign(buffer.data());
    return 0;
}

}  // namespace

std::string CurrentDirectory() {
    std::string directory;
    return ReadCurrentDirectory(&directory) == 0 ? directory : std::string();
}

int ChangeDirectory(const char* path) { return chdir(path) == 0 ? 0 : errno; }

int AbsolutePath(const char* path, std::string* absolute) {
    if (*path == '/') {
        *absolute = path;
        return 0;
    }
    if (*path == '\0') return ENOENT;
    std::string current;
    if (const int error = ReadCurrentDirectory(&current)) return error;
    *absolute = current + (current.back() == '/' ? "" : "/") + path;
    return 0;
}

}  // namespace platform
