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

/// Line and column of byte positions in the file, counted when asked: from
/// the position asked last when the new one lies behind it (as the findings
/// of the records come), otherwise from the nearest of a few checkpoints. So
/// it holds next to nothing of a large file. `bytes` must outlive it.
class LineIndex {
public:
    explicit LineIndex(const std::string& bytes);
    /// The 1-based line of `position`.
    std::size_t LineOf(std::size_t position) const;
    /// The 1-based column of `position` in its line.
    std::size_t ColumnOf(std::size_t position) const;

private:
    void Seek(std::size_t position) const;

    const std::string& bytes_;
    std::vector<std::size_t> checkpointLines_;  ///< the line at each multiple of the checkpoint span
    mutable std::size_t cursor_ = 0;            ///< every line feed before it is counted
    mutable std::size_t cursorLine_ = 1;        ///< the line that holds the cursor
    mutable std::size_t cursorLineStart_ = 0;   ///< where that line begins
};
