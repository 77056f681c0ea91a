/*
 * Finds a command's full path: the name as given or in the current directory first, then through
 * the PATH entries. Both stages use the same test, which writes fullPath only when it succeeds.
 */
#include "platform/command_path.h"
#include "platform/platform.h"

namespace platform {

namespace {

std::string Joined(const std::string& directory, const char* name) {
    // An empty directory leaves the name as it is, and "/" with "sh" gives "/sh".
    if (directory.empty() || directory.back() == '/') return directory + name;
    return directory + '/' + name;
}

// A candidate counts when it exists and its full path fits the search result.
bool Found(const char* candidate, const std::string& full, std::string* fullPath) {
    // A path of exactly kSearchResultSize characters is already too long.
    if (full.size() >= kSearchResultSize || !PathExists(candidate)) return false;
    *fullPath = full;
    return true;
}

}  // namespace

bool SearchEnvironmentPath(const char* name, std::string* fullPath) {
    if (*name == '\0') return false;
    const std::string full = name[0] == '/' ? std::string(name) : Joined(CurrentDirectory(), name);
    if (Found(name, full, fullPath)) return true;
    std::string list;
    GetEnvironmentValue("PATH", &list);
    return AnyPathEntry(list, kPathListSeparator, [&](const std::string& directory) {
        const std::string candidate = Joined(directory, name);
        return Found(candidate.c_str(), candidate, fullPath);
    });
}

bool IsAbsoluteCommandPath(const char* programPart) { return HasSlashRoot(programPart); }

}  // namespace platform
