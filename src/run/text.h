// Small text and path helpers shared by the subsystems.
#pragma once

#include <cstring>
#include <optional>
#include <string>

/// Tabs, line feeds and double quotes become blanks (a carriage return stays),
/// then leading and trailing blanks are dropped. An all-blank text gives "".
std::string TrimText(std::string text);

/// True when `text` begins with `prefix`, compared case-sensitively.
inline bool StartsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

/// True when `text` begins with `prefix`, compared without regard to case.
bool StartsWithAnyCase(const std::string& text, const char* prefix);

/// The text before the last path separator of `path`, with that separator
/// where the text before it is a root ("D:" or nothing); nothing for an absent
/// or empty path or one without a separator.
std::optional<std::string> DirectoryPart(const char* path);

/// `name` in `directory`, joined by one path separator (none after a root,
/// which ends in its separator already).
std::string JoinPath(const std::string& directory, const std::string& name);

/// `text` as the tools show it to a reader on one line: every control byte (a
/// line end too) as \xHH, so that nothing in it moves a terminal's cursor or
/// hides what stands before it.
std::string ShownOnOneLine(const std::string& text);
/// True when ShownOnOneLine shows the byte `c` as it is: no control byte.
inline bool ShownAsIs(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 && byte != 0x7F;
}
/// Appends the byte `c` to `line` as ShownOnOneLine shows it.
void AppendShown(std::string* line, char c);
