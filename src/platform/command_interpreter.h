// The two command interpreters a job's lines run through, cmd.exe on Windows
// and /bin/sh on the host, as pure functions over texts, so that the rules of
// both are checked on every build; and the one value that says how a system
// takes a job's lines (InterpreterRules), which each build's layer gives for
// its own system (InterpreterOfThisSystem).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

namespace platform {

/// What cmd.exe answers for a command it cannot find.
constexpr int kCmdNotFoundAnswer = 9009;
/// What /bin/sh answers for a command it cannot find.
constexpr int kShellNotFoundAnswer = 127;

/// True when both texts are the same but for the case of ASCII letters.
inline bool SameIgnoringCase(std::string_view text, std::string_view lowerCase) {
    if (text.size() != lowerCase.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != lowerCase[i]) return false;
    }
    return true;
}

/// The first word of a command, up to the first of `delimiters` or its end.
inline std::string_view FirstWord(std::string_view command, std::string_view delimiters) {
    return command.substr(0, command.find_first_of(delimiters));
}

/// Windows rule: true when the command begins with one of cmd's internal
/// commands, in any case, ended by a blank or a character cmd ends its name
/// at ("cd\\", "dir/w", "if(").
inline bool IsCmdInternalCommand(std::string_view command) {
    static constexpr std::string_view kInternal[] = {
        "assoc",  "break", "call",     "cd",    "chdir", "cls",    "color", "copy", "date", "del",    "dir",
        "dpath",  "echo",  "endlocal", "erase", "exit",  "for",    "ftype", "goto", "if",   "md",     "mkdir",
        "mklink", "move",  "path",     "pause", "popd",  "prompt", "pushd", "rd",   "rem",  "ren",    "rename",
        "rmdir",  "set",   "setlocal", "shift", "start", "time",   "title", "type", "ver",  "verify", "vol"};
    const std::string_view word = FirstWord(command, " \t/\\(,;=+");
    return std::any_of(std::begin(kInternal), std::end(kInternal),
                       [word](std::string_view name) { return SameIgnoringCase(word, name); });
}

/// POSIX rule: true when the command begins with a built-in or a reserved
/// word of /bin/sh, exactly as written, ended by a blank or an operator, or
/// with the "(" of a subshell. (Like the compound commands the reserved words
/// begin, a subshell's code is that of the commands in it.)
inline bool IsShellBuiltin(std::string_view command) {
    if (!command.empty() && command.front() == '(') return true;
    static constexpr std::string_view kBuiltin[] = {
        "!",       ".",        ":",      "[",    "{",      "}",        "alias",   "bg",    "break", "case", "cd",
        "command", "continue", "do",     "done", "echo",   "elif",     "else",    "esac",  "eval",  "exec", "exit",
        "export",  "false",    "fc",     "fg",   "fi",     "for",      "getopts", "hash",  "if",    "in",   "jobs",
        "kill",    "local",    "printf", "pwd",  "read",   "readonly", "return",  "set",   "shift", "test", "then",
        "times",   "trap",     "true",   "type", "ulimit", "umask",    "unalias", "unset", "until", "wait", "while"};
    const std::string_view word = FirstWord(command, " \t\n;&|()<>");
    return std::find(std::begin(kBuiltin), std::end(kBuiltin), word) != std::end(kBuiltin);
}

/// POSIX rule: the command /bin/sh runs for `line`, as far as its program
/// goes. Blanks and tabs before it and the variable assignments in front of
/// it (`NAME=value`) are passed over; the shell's quoting of the first word
/// ('...', "...", a backslash) is removed and the word joined, so `'false'` and
/// `"/bin/fal"se` give `false` and `/bin/false`. A joined word that holds a
/// blank or a tab is given in double quotes, one quoted program part. The rest
/// of the line follows as it is; expansions ($NAME, `...`) are not made. A
/// word with a quote left open, which the shell refuses to run, stays as it is.
inline std::string ShellRunsText(std::string_view line) {
    constexpr std::string_view kBlanks = " \t";
    constexpr std::string_view kWordEnds = " \t\n;&|()<>";
    constexpr std::string_view kNameCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_";
    std::size_t at = std::min(line.find_first_not_of(kBlanks), line.size());
    for (;;) {
        const std::size_t wordAt = at;
        std::string word;
        bool quoted = false;
        bool assignment = false;
        while (at < line.size() && kWordEnds.find(line[at]) == std::string_view::npos) {
            const char c = line[at++];
            if (c == '\'' || c == '"') {
                quoted = true;
                // Inside double quotes a backslash quotes only $ ` " and itself.
                while (at < line.size() && line[at] != c) {
                    if (c == '"' && line[at] == '\\' && at + 1 < line.size() &&
                        std::string_view("$`\"\\").find(line[at + 1]) != std::string_view::npos) {
                        ++at;
                    }
                    word += line[at++];
                }
                if (at == line.size()) return std::string(line.substr(wordAt));
                ++at;
            } else if (c == '\\') {
                quoted = true;
                if (at < line.size()) word += line[at++];
            } else {
                // An assignment is a name of letters, digits and '_', not
                // beginning with a digit, written without quotes before its '='.
                assignment = assignment || (c == '=' && !quoted && !word.empty() &&
                                            word.find_first_not_of(kNameCharacters) == std::string::npos &&
                                            !(word[0] >= '0' && word[0] <= '9'));
                word += c;
            }
        }
        if (assignment) {
            at = std::min(line.find_first_not_of(kBlanks, at), line.size());
            continue;
        }
        if (!quoted) return std::string(line.substr(wordAt));
        const bool holdsBlank = word.find_first_of(kBlanks) != std::string::npos;
        return (holdsBlank ? "\"" + word + "\"" : word) + std::string(line.substr(at));
    }
}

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

/// Which interpreter runs a system's command lines.
enum class Interpreter {
    Cmd,    ///< cmd.exe /c, with its quote rule, variables, `call` and `cmd /c`
    Shell,  ///< /bin/sh -c, which runs each line as it is
};

/// How a system takes a job's command lines and 8-bit texts: one value per
/// system, read by the runner's lookup, the checker and the simulator alike.
struct InterpreterRules {
    /// The system as the tools name it: "windows" or "host".
    const char* system;
    Interpreter interpreter;
    /// The longest command line the interpreter takes, in characters; a
    /// longer one runs nothing.
    std::size_t lineLimit;
    /// What the interpreter answers for a command it cannot find. A command
    /// may also end with it itself.
    std::int32_t notFoundAnswer;
    /// 8-bit texts name files as UTF-8 text does (POSIX names are bytes, and
    /// Windows with the UTF-8 code page); false where they are read in an
    /// ANSI code page such as Windows-1252.
    bool textIsUtf8;
};

/// The rules of the Windows product's system, by which a tool on any build
/// judges a job for Windows: cmd.exe's rules, and 8-bit text read in an ANSI
/// code page (a Windows machine set to the UTF-8 code page reads it as UTF-8,
/// as its own InterpreterOfThisSystem says).
inline InterpreterRules WindowsProductRules() {
    return {"windows", Interpreter::Cmd, kCmdLineLimit, kCmdNotFoundAnswer, false};
}

/// The rules of the host build's system: /bin/sh, the longest line the
/// system hands to it, and names that are bytes spelled in UTF-8.
inline InterpreterRules HostRules(std::size_t lineLimit) {
    return {"host", Interpreter::Shell, lineLimit, kShellNotFoundAnswer, true};
}

/// The rules of the system this program runs on, from its layer: one value,
/// made once.
const InterpreterRules& InterpreterOfThisSystem();

/// True when the command begins with one of the interpreter's own commands,
/// which no path search finds: cmd's internal commands (copy, type, md ...,
/// in any case), the shell's built-ins and reserved words (exit, cd, test,
/// if ...).
inline bool IsInterpreterCommand(const InterpreterRules& rules, std::string_view command) {
    return rules.interpreter == Interpreter::Cmd ? IsCmdInternalCommand(command) : IsShellBuiltin(command);
}

/// The command the interpreter runs for `line`, as far as its program goes:
/// CmdRunsCommand for cmd (`namesProgram` and `variable` as it says),
/// ShellRunsText for the shell.
template <typename NamesProgram, typename Variable>
std::string InterpreterRunsText(const InterpreterRules& rules, std::string_view line, NamesProgram namesProgram,
                                Variable variable) {
    if (rules.interpreter == Interpreter::Cmd) return CmdRunsCommand(line, namesProgram, variable);
    return ShellRunsText(line);
}

}  // namespace platform
