#include "check/finding.h"

#include <algorithm>

const char* SeverityWord(Severity severity) {
    switch (severity) {
    case Severity::Note: return "note";
    case Severity::Warning: return "warning";
    case Severity::Error: return "error";
    }
    return "error";
}

LineIndex::LineIndex(const std::string& bytes) {
    lineStarts_.push_back(0);
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        if (bytes[at] == '\n') lineStarts_.push_back(at + 1);
    }
}

std::size_t LineIndex::LineOf(std::size_t position) const {
    return static_cast<std::size_t>(std::upper_bound(lineStarts_.begin(), lineStarts_.end(), position) -
                                    lineStarts_.begin());
}

std::size_t LineIndex::ColumnOf(std::size_t position) const { return position - lineStarts_[LineOf(position) - 1] + 1; }
