// The two platforms' rules for a command's program part and its path search,
// as pure functions over texts, so that both are checked on every build.
// search_path.cpp of each platform applies its own rule.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

/// Room for a path search result, terminator included: longer full paths are
/// never found.
constexpr std::size_t kSearchResultSize = 1024;

/// Windows rule: true when the text begins with "X:\\"; X may be any character.
inline bool HasDriveRoot(std::string_view part) { return part.size() >= 3 && part[1] == ':' && part[2] == '\\'; }

/// POSIX rule: true when the text begins with "/".
inline bool HasSlashRoot(std::string_view part) { return !part.empty() && part[0] == '/'; }

/// Hands each non-empty entry of a PATH list to `visit`, in order, until
/// `visit` returns true. True when one did.
template <typename Visit>
bool AnyPathEntry(std::string_view list, char separator, Visit visit) {
    std::size_t start = 0;
    while (start < list.size()) {
        std::size_t end = list.find(separator, start);
        if (end == std::string_view::npos) end = list.size();
        if (end > start && visit(std::string(list.substr(start, end - start)))) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace platform
