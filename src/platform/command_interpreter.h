// What the Windows command interpreter makes of the line it is handed, as pure
// functions over texts, so that its rules are checked on every build. Each
// build's layer says which interpreter it runs (TextRulesOfThisSystem).
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/command_path.h"
#include "platform/platform.h"

namespace platform {

/// The longest command line cmd.exe runs, in characters; a longer one runs
/// nothing.
constexpr std::size_t kCmdLineLimit = 8191;

/// True when `text` holds a variable reference of cmd: a '%' with another
/// one behind it. cmd tests a program's name as written, so a name with one
/// in it names no program before the variable is expanded.
inline bool HoldsCmdVariable(std::string_view text) {
    const std::size_t first = text.find('%');
    return first != std::string_view::npos && text.find('%', first + 1) != std::string_view::npos;
}

/// `text` with each %NAME% replaced by the value that `variable(name, &value)`
/// gives where it returns true, as cmd expands a command line it runs. A
/// reference to a variable that is not set, and the %NAME:...% forms, stay as
/// written.
template <typename Variable>
std::string CmdExpandedText(std::string_view text, Variable variable) {
    std::string expanded;
    std::size_t at = 0;
    for (std::size_t open = text.find('%'); open != std::string_view::npos; open = text.find('%', at)) {
        const std::size_t close = text.find('%', open + 1);
        if (close == std::string_view::npos) break;
        const std::string name(text.substr(open + 1, close - open - 1));
        std::string value;
        if (name.empty() || name.find(':') != std::string::npos || !variable(name, &value)) {
            // The second '%' may open the next reference.
            expanded.append(text.substr(at, close - at));
            at = close;
            continue;
        }
        expanded.append(text.substr(at, open - at)).append(value);
        at = close + 1;
    }
    return expanded.append(text.substr(at));
}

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
/// exactly two, none of &<>()@^| stands between them, and the text between
/// them names an existing program (`namesProgram`, called with that text as
/// written: cmd tests it before it expands variables, so a name that holds a
/// %variable% names none, see HoldsCmdVariable). Otherwise cmd removes the blanks before the
/// first quote, the quote itself and the line's last double quote, keeping
/// whatever follows that one. Any other line runs as it is. (cmd also strips
/// two quotes with no blank between them; without a variable inside, that
/// changes nothing that would run, so the rule leaves them.)
template <typename NamesProgram>
std::string CmdRunsText(std::string_view line, NamesProgram namesProgram) {
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] != '"') return std::string(line);
    const std::size_t second = line.find('"', first + 1);
    const std::size_t last = line.rfind('"');
    if (second != std::string_view::npos && second == last) {
        const std::string_view name = line.substr(first + 1, second - first - 1);
        if (name.find_first_of("&<>()@^|") == std::string_view::npos && namesProgram(std::string(name))) {
            return std::string(line);
        }
    }
    std::string runs(line.substr(first + 1));
    if (last != first) runs.erase(last - first - 1, 1);
    return runs;
}

/// The command a line that begins with cmd's `call` (in any case, blanks and
/// tabs before it aside, ended by a blank or a tab) runs: what follows the word
/// and its blanks. Any other line as it is.
inline std::string CmdCalledText(std::string_view line) {
    const std::size_t word = line.find_first_not_of(" \t");
    if (word == std::string_view::npos) return std::string(line);
    const std::size_t wordEnd = line.find_first_of(" \t", word);
    if (wordEnd == std::string_view::npos || !SameIgnoringCase(line.substr(word, wordEnd - word), "call")) {
        return std::string(line);
    }
    const std::size_t command = line.find_first_not_of(" \t", wordEnd);
    return command == std::string_view::npos ? std::string() : std::string(line.substr(command));
}

/// Where the text that a command beginning with `cmd /c` or `cmd.exe /c` (in
/// any case, blanks and tabs before and between the words) hands to the
/// interpreter it starts begins: behind the switch and the blanks after it.
/// npos for any other command.
inline std::size_t CmdStartedTextAt(std::string_view command) {
    const std::size_t program = command.find_first_not_of(" \t");
    if (program == std::string_view::npos) return std::string_view::npos;
    const std::size_t programEnd = std::min(command.find_first_of(" \t", program), command.size());
    const std::string_view name = command.substr(program, programEnd - program);
    if (!SameIgnoringCase(name, "cmd") && !SameIgnoringCase(name, "cmd.exe")) return std::string_view::npos;
    const std::size_t option = command.find_first_not_of(" \t", programEnd);
    if (option == std::string_view::npos) return std::string_view::npos;
    const std::size_t optionEnd = std::min(command.find_first_of(" \t", option), command.size());
    if (!SameIgnoringCase(command.substr(option, optionEnd - option), "/c")) return std::string_view::npos;
    return std::min(command.find_first_not_of(" \t", optionEnd), command.size());
}

/// True when `command` (blanks and tabs before it aside) is cmd's `start`, in
/// any case, and /wait (in any case) is not among the options in front of the
/// program it starts (a quoted window title may stand among them): start then
/// returns its own 0 at once, while the program runs on.
inline bool CmdStartsWithoutWaiting(std::string_view command) {
    const std::size_t word = command.find_first_not_of(" \t");
    if (word == std::string_view::npos) return false;
    const std::string_view text = command.substr(word);
    if (!SameIgnoringCase(FirstWord(text, " \t/\\(,;=+\""), "start")) return false;
    bool titleSeen = false;
    for (std::size_t at = 5;;) {
        at = std::min(text.find_first_not_of(" \t", at), text.size());
        if (at < text.size() && text[at] == '/') {
            const std::size_t end = std::min(text.find_first_of(" \t\"/", at + 1), text.size());
            if (SameIgnoringCase(text.substr(at, end - at), "/wait")) return false;
            at = end;
        } else if (at < text.size() && text[at] == '"' && !titleSeen) {
            titleSeen = true;
            at = std::min(text.find('"', at + 1), text.size() - 1) + 1;
        } else {
            return true;
        }
    }
}

/// The command cmd runs for `line`, as far as its program goes: CmdRunsText,
/// its variables expanded (`variable` as for CmdExpandedText), then what a
/// leading `call` runs; where that starts another interpreter with `cmd /c`,
/// the same again for the text that one is handed, expanded already.
template <typename NamesProgram, typename Variable>
std::string CmdRunsCommand(std::string_view line, NamesProgram namesProgram, Variable variable) {
    std::string runs = CmdCalledText(CmdExpandedText(CmdRunsText(line, namesProgram), variable));
    for (std::size_t inner = CmdStartedTextAt(runs); inner != std::string_view::npos; inner = CmdStartedTextAt(runs)) {
        runs =
            CmdCalledText(CmdExpandedText(CmdRunsText(std::string_view(runs).substr(inner), namesProgram), variable));
    }
    return runs;
}

}  // namespace platform
