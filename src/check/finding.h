// What the checker reports: findings with a name, a severity and a position.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

enum class Severity { Note, Warning, Error };

/// "note", "warning" or "error".
const char* SeverityWord(Severity severity);

struct Finding {
    std::string name;  ///< stable, as documented: "keyword-at-end"
    Severity severity = Severity::Warning;
    std::size_t line = 0;    ///< from 1
    std::size_t column = 0;  ///< from 1, in bytes
    std::string message;
};

/// Line and column of byte positions in the file.
class LineIndex {
public:
    explicit LineIndex(const std::string& bytes);
    /// The 1-based line of `position`.
    std::size_t LineOf(std::size_t position) const;
    /// The 1-based column of `position` in its line.
    std::size_t ColumnOf(std::size_t position) const;

private:
    std::vector<std::size_t> lineStarts_;
};
