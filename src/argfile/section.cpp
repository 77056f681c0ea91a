/*
 * Finds the command section of an argument file by plain text search and reads it line by line
 * through a visitor. FindCommandSection picks the two headers of the mode and gives their
 * positions, which a caller hands to ReadSectionLines. That function alone decides whether a line
 * is visited or ends the reading.
 */
#include "argfile/section.h"

#include "argfile/command_record.h"

const char kCommandsHeader[] = "[Commands]";
const char kUpdateCommandsHeader[] = "[UpdCommands]";
const char kManagerHeader[] = "[Manager]";

SectionMarkers MarkersOfMode(bool updateMode) {
    return updateMode ? SectionMarkers{kUpdateCommandsHeader, kCommandsHeader}
                      : SectionMarkers{kCommandsHeader, kManagerHeader};
}

CommandSection FindCommandSection(const TextView& text, bool updateMode) {
    const SectionMarkers markers = MarkersOfMode(updateMode);
    CommandSection section;
    section.start = FindInText(text, 0, markers.start);
    // Searched from position 0, not from the start marker, so the end can lie before the start;
    // ReadSectionLines then visits nothing.
    if (section.start != kNotFound) section.end = FindInText(text, 0, markers.end);
    return section;
}

std::size_t RecordLength(const TextView& text, std::size_t start, std::size_t lineFeed) {
    // Lines end in CR LF; a bare LF is accepted without losing the last character.
    const bool carriageReturn = lineFeed > start && text.data[lineFeed - 1] == '\r';
    return lineFeed - start - (carriageReturn ? 1 : 0);
}

SectionReading ReadSectionLines(const TextView& text, std::size_t sectionStart, std::size_t sectionEnd,
                                const std::function<bool(const SectionLine&)>& visit) {
    std::size_t lineFeed = FindLineFeed(text, sectionStart);
    while (lineFeed != kNotFound) {
        const std::size_t start = lineFeed + 1;
        // Tested before the first character is read: behind a final line feed, `start` equals the
        // text's size.
        if (start >= sectionEnd || start >= text.size) return {SectionEnd::EndMarker, kNotFound};
        lineFeed = FindLineFeed(text, start);
        SectionLine line;
        line.start = start;
        line.hasLineEnd = lineFeed != kNotFound;
        line.length = line.hasLineEnd ? RecordLength(text, start, lineFeed) : text.size - start;
        line.pending = text.data[start] == kStatusPending;
        if (line.pending) {
            if (!line.hasLineEnd) return {SectionEnd::RecordWithoutLineEnd, start};
            // In "[Commands]\r\n0 000 a [Manager]\r\n" the marker stands at 20 and the line feed
            // at 30, so the record is refused.
            if (lineFeed > sectionEnd) return {SectionEnd::RecordHoldsEndMarker, start};
        }
        if (!visit(line)) return {SectionEnd::Stopped, start};
    }
    return {SectionEnd::EndMarker, kNotFound};
}
