#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstring>

#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "platform/real_machine.h"

namespace platform {

const char kPathSeparator = '/';
const char kPathSeparators[] = "/";
const char kPathListSeparator = ':';

// The host layer's service stand-in stops a service at once, and runs no
// program.
const bool real::kServiceStopStaysPending = false;
const bool real::kRunningServiceHoldsItsProgram = false;

const char real::kTextModeLineEnd[] = "\n";

int LastErrorCode() { return errno; }

std::string ErrorText(int code) { return std::strerror(code); }

namespace {

// The current directory into `directory`. 0 or the errno of getcwd.
int ReadCurrentDirectory(std::string* directory) {
    std::vector<char> buffer(PATH_MAX);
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

int AbsolutePath(const char* path, std::string* absolute) {
    if (*path == '/') {
        *absolute = path;
        return 0;
    }
    if (*path == '\0') return ENOENT;
    std::string current;
    if (const int error = ReadCurrentDirectory(&current)) return error;
    *absolute = current;
    // A "." part names the directory it stands in: left out, as Windows
    // leaves it out, so that "." and "./fw" read as the directories they name.
    const std::string_view relative(path);
    for (std::size_t start = 0; start <= relative.size();) {
        std::size_t end = relative.find('/', start);
        if (end == std::string_view::npos) end = relative.size();
        const std::string_view part = relative.substr(start, end - start);
        const bool last = end == relative.size();
        if (part != "." && !(part.empty() && last)) {
            if (absolute->back() != '/') *absolute += '/';
            *absolute += part;
        }
        start = end + 1;
    }
    if (relative.back() == '/' && absolute->back() != '/') *absolute += '/';
    return 0;
}

}  // namespace platform
