/*
 * Compares, trims, splits, joins and displays text. DirectoryPart and JoinPath share one rule: a
 * root keeps its separator, so a name joined to it gets no second one.
 */
#include "run/text.h"

#include <cctype>
#include <string_view>

#include "platform/platform.h"

bool StartsWithAnyCase(const std::string& text, const char* prefix) {
    const std::size_t length = std::strlen(prefix);
    if (text.size() < length) return false;
    for (std::size_t i = 0; i < length; ++i) {
        // tolower takes no negative value but EOF, and a plain char above 0x7F may be negative,
        // hence the casts.
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i]))) {
            return false;
        }
    }
    return true;
}

std::string TrimText(std::string text) {
    // Quotes turn into blanks before the ends are cut, so blanks just inside outer quotes are
    // dropped as well.
    for (char& c : text) {
        if (c == '\t' || c == '\n' || c == '"') c = ' ';
    }
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    const std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

std::optional<std::string> DirectoryPart(const char* path) {
    if (path == nullptr || *path == '\0') return std::nullopt;
    const std::string text(path);
    const std::size_t separator = text.find_last_of(platform::kPathSeparators);
    if (separator == std::string::npos) return std::nullopt;
    // A file at a root lies in the root: "D:" alone names the drive's current
    // directory, and an empty text no directory at all.
    const bool root = separator == 0 || (separator == 2 && text[1] == ':');
    // In "C:/x.exe" the separator is at 2 and three characters stay, "C:/"; in "C:/run/x.exe" it
    // is at 6, which gives "C:/run".
    return text.substr(0, root ? separator + 1 : separator);
}

std::string JoinPath(const std::string& directory, const std::string& name) {
    // A root (D:\ or /) ends in its separator already.
    const bool endsInSeparator =
        !directory.empty() && std::string_view(platform::kPathSeparators).find(directory.back()) != std::string::npos;
    // An empty `directory` gets a separator too, which makes the result a path from the root.
    return endsInSeparator ? directory + name : directory + platform::kPathSeparator + name;
}

void AppendShown(std::string* line, char c) {
    if (ShownAsIs(c)) {
        *line += c;
        return;
    }
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    const auto byte = static_cast<unsigned char>(c);
    // One hex digit for each half of the byte: 0x1B becomes \x1B. The array has no terminating
    // zero, so its size is passed along.
    const char escaped[] = {'\\', 'x', kHexDigits[byte >> 4], kHexDigits[byte & 0xF]};
    line->append(escaped, sizeof escaped);
}

std::string ShownOnOneLine(const std::string& text) {
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Bytes shown as they are go on in one piece.
        const std::size_t start = i;
        while (i < text.size() && ShownAsIs(text[i])) ++i;
        line.append(text, start, i - start);
        // The run above stopped at a control byte or at the end; the outer ++i then steps over the
        // escaped byte.
        if (i < text.size()) AppendShown(&line, text[i]);
    }
    return line;
}
