// The two platforms' rules for a command's program part, as pure functions over
// texts, so that both are checked on every build. search_path.cpp of each
// platform applies its own rule.
#pragma once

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
/// word of /bin/sh, exactly as written, ended by a blank or an operator.
inline bool IsShellBuiltin(std::string_view command) {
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
