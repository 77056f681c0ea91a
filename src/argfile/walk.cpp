#include "argfile/walk.h"

#include "argfile/section.h"
#include "argfile/step.h"
#include "run/run_log.h"

std::size_t RecordLength(const TextView& text, std::size_t start, std::size_t lineFeed) {
    // Lines end in CR LF; a bare LF is accepted without losing the last character.
    const bool carriageReturn = lineFeed > start && text.data[lineFeed - 1] == '\r';
    return lineFeed - start - (carriageReturn ? 1 : 0);
}

bool WalkCommandSection(RunState& run, const TextView& text, std::size_t sectionStart, std::size_t sectionEnd,
                        std::uint32_t* lastVerdict) {
    *lastVerdict = 0;
    const SectionReading reading = ReadSectionLines(text, sectionStart, sectionEnd, [&](const SectionLine& line) {
        if (!line.pending) return true;
        const std::int32_t verdict = ExecuteCommandRecord(run, text.data + line.start, line.length);
        *lastVerdict = static_cast<std::uint32_t>(verdict);
        return verdict == 0;
    });
    if (reading.end == SectionEnd::RecordWithoutLineEnd) {
        LogLine(run, "ERROR : corrupted arg file\n");
        return false;
    }
    return true;
}
