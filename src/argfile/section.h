// The command section of the argument file: its headers, the choice of the
// section for a mode, and the reading of its lines. The walk acts on what this
// reads; the checker reports on the same reading.
#pragma once

#include <cstddef>
#include <functional>

#include "run/text_view.h"

extern const char kCommandsHeader[];
extern const char kUpdateCommandsHeader[];
extern const char kManagerHeader[];

/// The section headers of a mode: "[UpdCommands]" to "[Commands]" in update
/// mode, "[Commands]" to "[Manager]" otherwise.
struct SectionMarkers {
    const char* start;
    const char* end;
};
SectionMarkers MarkersOfMode(bool updateMode);

/// Where the command section of a mode stands: each marker's first occurrence
/// in the whole text, kNotFound when missing (the start marker is looked for first).
struct CommandSection {
    std::size_t start = kNotFound;
    std::size_t end = kNotFound;
};
CommandSection FindCommandSection(const TextView& text, bool updateMode);

/// Length of the line that starts at `start` and ends at the line feed at
/// `lineFeed`, without its line end (CR LF, or a bare LF).
std::size_t RecordLength(const TextView& text, std::size_t start, std::size_t lineFeed);

/// One line of the command section as the walk sees it.
struct SectionLine {
    std::size_t start = 0;    ///< position of its first character
    std::size_t length = 0;   ///< characters without its line end
    bool hasLineEnd = false;  ///< a line feed ends it
    bool pending = false;     ///< its first character is the pending status
};

/// How the reading of a section ended.
enum class SectionEnd {
    EndMarker,             ///< the end marker, or the text's end on a passed-over line
    RecordHoldsEndMarker,  ///< a pending record's line holds the end marker: it is not read
    Stopped,               ///< the visitor asked to stop
    RecordWithoutLineEnd,  ///< a pending record without a line feed: a corrupted file
};
struct SectionReading {
    SectionEnd end = SectionEnd::EndMarker;
    std::size_t lineAt = kNotFound;  ///< the line the reading ended on, where there is one
};

/// Visits every line behind the header's line at `sectionStart` that begins
/// before `sectionEnd`, in file order, while `visit` gives true. A pending
/// record whose line feed lies behind `sectionEnd` (its line holds the end
/// marker) and a pending record without a line feed end the reading without a
/// visit. The line feed that ends a line is found before the line is visited.
SectionReading ReadSectionLines(const TextView& text, std::size_t sectionStart, std::size_t sectionEnd,
                                const std::function<bool(const SectionLine&)>& visit);
