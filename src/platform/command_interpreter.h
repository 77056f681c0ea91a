// What the Windows command interpreter makes of the line it is handed, as pure
// functions over texts, so that its rules are checked on every build. Each
// build's layer says which interpreter it runs (TextRulesOfThisSystem).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/command_path.h"
#include "platform/platform.h"

namespace platform {

/// The longest command line cmd.exe runs, in characters; a longer one runs
/// nothing.
constexpr std::size_t kCmdLineLimit = 8191;

/// The rules of the Windows product's system, by which a tool on any build
/// judges a job for Windows: cmd.exe's quote rule and line limit, and 8-bit
/// text read in an ANSI code page (a Windows machine set to the UTF-8 code
/// page reads it as UTF-8, as its own TextRulesOfThisSystem says).
inline SystemTextRules WindowsProductRules() {
    SystemTextRules rules;
    rules.name = "windows";
    rules.interpreterStripsQuotes = true;
    rules.interpreterLineLimit = kCmdLineLimit;
    rules.textIsUtf8 = false;
    return rules;
}

/// The text `cmd /c` runs for `line`. A line that begins with a double quote
/// (blanks and tabs before it aside) keeps its quotes only when it holds
/// exactly two and none of &<>()@^| stands between them; otherwise cmd removes
/// the blanks before it, the quote itself and the line's last double quote,
/// keeping whatever follows that one. (Of two quotes that cmd also strips,
/// where no blank stands between them or no such program exists, the stripping
/// changes nothing that would have run.) Any other line runs as it is.
inline std::string CmdRunsText(std::string_view line) {
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] != '"') return std::string(line);
    const std::size_t second = line.find('"', first + 1);
    const std::size_t last = line.rfind('"');
    if (second != std::string_view::npos && second == last &&
        line.substr(first + 1, second - first - 1).find_first_of("&<>()@^|") == std::string_view::npos) {
        return std::string(line);
    }
    std::string runs(line.substr(first + 1));
    if (last != first) runs.erase(last - first - 1, 1);
    return runs;
}

/// The command a line that begins with cmd's `call` (in any case, ended by a
/// blank or a tab) runs: what follows the word and its blanks. Any other line
/// as it is.
inline std::string CmdCalledText(std::string_view line) {
    const std::size_t wordEnd = line.find_first_of(" \t");
    if (wordEnd == std::string_view::npos || !SameIgnoringCase(line.substr(0, wordEnd), "call")) {
        return std::string(line);
    }
    const std::size_t command = line.find_first_not_of(" \t", wordEnd);
    return command == std::string_view::npos ? std::string() : std::string(line.substr(command));
}

}  // namespace platform
