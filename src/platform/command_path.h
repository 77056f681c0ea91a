// The two platforms' rules for a command's program part, as pure functions over
// texts, so that both are checked on every build. search_path.cpp of each
// platform applies its own rule.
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
    for (std::string_view name : kInternal) {
        if (SameIgnoringCase(word, name)) return true;
    }
    return false;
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
    for (std::string_view name : kBuiltin) {
        if (name == word) return true;
    }
    return false;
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
