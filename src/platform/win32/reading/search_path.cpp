#include <windows.h>

#include "platform/command_path.h"
#include "platform/platform.h"

namespace platform {

namespace {

std::string Joined(const std::string& directory, const char* name) {
    if (directory.back() == '\\' || directory.back() == '/') return directory + name;
    return directory + '\\' + name;
}

// A candidate counts when it exists and its full path fits the search result.
bool Found(const char* candidate, const char* full, std::size_t fullLength, std::string* fullPath) {
    if (fullLength >= kSearchResultSize || !PathExists(candidate)) return false;
    fullPath->assign(full, fullLength);
    return true;
}

}  // namespace

// Searched here rather than with the runtime's _searchenv, whose internal
// buffers of MAX_PATH characters do not hold every name: a full path that does
// not fit the search result is simply not found.
bool SearchEnvironmentPath(const char* name, std::string* fullPath) {
    if (*name == '\0') return false;
    char full[kSearchResultSize];
    const DWORD fullLength = GetFullPathNameA(name, sizeof full, full, nullptr);
    if (fullLength > 0 && Found(name, full, fullLength, fullPath)) return true;
    std::string list;
    GetEnvironmentValue("PATH", &list);
    return AnyPathEntry(list, kPathListSeparator, [&](const std::string& directory) {
        const std::string candidate = Joined(directory, name);
        return Found(candidate.c_str(), candidate.c_str(), candidate.size(), fullPath);
    });
}

bool IsAbsoluteCommandPath(const char* programPart) { return HasDriveRoot(programPart); }

}  // namespace platform
