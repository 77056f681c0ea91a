#include "argfile/walk.h"

#include "argfile/command_record.h"
#include "argfile/step.h"
#include "run/run_log.h"

std::size_t RecordLength(const TextView& text, std::size_t start, std::size_t lineFeed) {
    // Lines end in CR LF; a bare LF is accepted without losing the last character.
    const bool carriageReturn = lineFeed > start && text.data[lineFeed - 1] == '\r';
    return lineFeed - start - (carriageReturn ? 1 : 0);
}

bool WalkCommandSection(RunState& run, const TextView& text, std::size_t sectionStart,
                        std::size_t sectionEnd, std::uint32_t* lastVerdict) {
    *lastVerdict = 0;
    std::size_t lineFeed = FindLineFeed(text, sectionStart);
    while (lineFeed != kNotFound) {
        const std::size_t start = lineFeed + 1;
        if (start >= sectionEnd) return true;
        lineFeed = FindLineFeed(text, start);
        if (start >= text.size || text.data[start] != kStatusPending) continue;
        if (lineFeed == kNotFound) {
            LogLine(run, "ERROR : corrupted arg file\n");
            return false;
        }
        if (lineFeed > sectionEnd) return true;  // the record's line holds the end marker
        const std::int32_t verdict =
            ExecuteCommandRecord(run, text.data + start, RecordLength(text, start, lineFeed));
        *lastVerdict = static_cast<std::uint32_t>(verdict);
        if (verdict != 0) return true;
    }
    return true;
}
