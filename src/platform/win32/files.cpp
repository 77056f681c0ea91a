#include <windows.h>

#include <vector>

#include "platform/platform.h"

namespace platform {

const char kPathSeparator = '\\';
const char kPathSeparators[] = "\\/";
const char kPathListSeparator = ';';

int LastErrorCode() { return static_cast<int>(GetLastError()); }

std::string CurrentDirectory() {
    std::vector<char> buffer(MAX_PATH + 1);
    for (;;) {
        const DWORD length = GetCurrentDirectoryA(static_cast<DWORD>(buffer.size()), buffer.data());
        if (length == 0) return std::string();
        if (length < buffer.size()) return std::string(buffer.data(), length);
        buffer.resize(length + 1);
    }
}

int ChangeDirectory(const char* path) {
    return SetCurrentDirectoryA(path) ? 0 : static_cast<int>(GetLastError());
}

bool PathExists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

}  // namespace platform
