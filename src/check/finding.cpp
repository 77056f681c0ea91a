/*
 * Gives a severity its word and turns byte positions into lines and columns. The constructor
 * counts all line feeds once and keeps the line number at the start of each block; each query then
 * moves one cursor, onward from where it stands or back to a checkpoint. Queries change that
 * cursor although they are const, so two threads must not share an index.
 */
#include "check/finding.h"

#include <algorithm>
#include <cstring>

const char* SeverityWord(Severity severity) {
    switch (severity) {
    case Severity::Note: return "note";
    case Severity::Warning: return "warning";
    case Severity::Error: return "error";
    }
    return "error";
}

namespace {
constexpr std::size_t kCheckpointSpan = 64 * 1024;
}  // namespace

LineIndex::LineIndex(const std::string& bytes) : bytes_(bytes) {
    std::size_t line = 1;
    for (std::size_t at = 0; at < bytes.size(); at += kCheckpointSpan) {
        checkpointLines_.push_back(line);
        const auto block = bytes.begin() + static_cast<std::ptrdiff_t>(at);
        line += static_cast<std::size_t>(
            std::count(block, block + static_cast<std::ptrdiff_t>(std::min(kCheckpointSpan, bytes.size() - at)), '\n'));
    }
    // Seek may ask for the end of the file: with exactly 131072 bytes the loop stores entries 0
    // and 1, and position 131072 needs entry 2. An empty file gets its only entry here.
    checkpointLines_.push_back(line);
}

void LineIndex::Seek(std::size_t position) const {
    position = std::min(position, bytes_.size());
    if (position < cursor_) {
        const std::size_t checkpoint = position / kCheckpointSpan;
        cursor_ = checkpoint * kCheckpointSpan;
        cursorLine_ = checkpointLines_[checkpoint];
        // A line can begin in an earlier block, so its start is searched backwards; at 0 the
        // search is skipped, as `cursor_ - 1` would wrap.
        const std::size_t lineFeed = cursor_ == 0 ? std::string::npos : bytes_.rfind('\n', cursor_ - 1);
        cursorLineStart_ = lineFeed == std::string::npos ? 0 : lineFeed + 1;
    }
    const char* data = bytes_.data();
    // A line feed at `position` itself is not passed, so it belongs to the line it ends.
    while (cursor_ < position) {
        const void* lineFeed = std::memchr(data + cursor_, '\n', position - cursor_);
        if (lineFeed == nullptr) break;
        cursor_ = static_cast<std::size_t>(static_cast<const char*>(lineFeed) - data) + 1;
        cursorLineStart_ = cursor_;
        ++cursorLine_;
    }
    cursor_ = position;
}

std::size_t LineIndex::LineOf(std::size_t position) const {
    Seek(position);
    return cursorLine_;
}

std::size_t LineIndex::ColumnOf(std::size_t position) const {
    Seek(position);
    return position - cursorLineStart_ + 1;
}
