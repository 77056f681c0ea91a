#include "argfile/walk.h"

#include "argfile/section.h"
#include "argfile/step.h"
#include "run/run_log.h"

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
        LogFailure(run, "ERROR : corrupted arg file\n");
        return false;
    }
    return true;
}
