// What the Windows command interpreter makes of the line it is handed, as pure
// functions over texts, so that its rules are checked on every build. Each
// build's layer says which interpreter it runs (TextRulesOfThisSystem).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

/// The longest command line cmd.exe runs, in characters; a longer one runs
/// nothing.
constexpr std::size_t kCmdLineLimit = 8191;

/// The text `cmd /c` runs for `line`. A line that begins with a double quote
/// keeps its quotes only when it holds exactly two and none of &<>()@^| stands
/// between them; otherwise cmd removes its first character and its last double
/// quote, keeping whatever follows that quote. (Of two quotes that cmd also
/// strips, where no blank stands between them or no such program exists, the
/// stripping changes nothing that would have run.) Any other line runs as it is.
inline std::string CmdRunsText(std::string_view line) {
    if (line.empty() || line.front() != '"') return std::string(line);
    const std::size_t second = line.find('"', 1);
    const std::size_t last = line.rfind('"');
    if (second != std::string_view::npos && second == last &&
        line.substr(1, second - 1).find_first_of("&<>()@^|") == std::string_view::npos) {
        return std::string(line);
    }
    std::string runs(line.substr(1));
    if (last != 0) runs.erase(last - 1, 1);
    return runs;
}

}  // namespace platform
