/*
 * Connects the section reading to the command step: ReadSectionLines supplies the lines, and the
 * visitor here runs the pending ones and decides whether to go on.
 */
#include "argfile/walk.h"

#include "argfile/step.h"
#include "run/run_log.h"

bool WalkCommandSection(RunState& run, const TextView& text, std::size_t from, std::size_t sectionEnd,
                        const std::function<bool(const SectionLine&)>& stopBefore, std::uint32_t* lastVerdict,
                        std::optional<std::size_t>* stoppedAt) {
    *lastVerdict = 0;
    stoppedAt->reset();
    const SectionReading reading = ReadSectionLines(text, from, sectionEnd, [&](const SectionLine& line) {
        // Passed over before `stopBefore` is asked, so a caller hears only of pending records.
        if (!line.pending) return true;
        if (stopBefore(line)) {
            *stoppedAt = line.start;
            return false;
        }
        const std::int32_t verdict = ExecuteCommandRecord(run, text.data + line.start, line.length);
        *lastVerdict = static_cast<std::uint32_t>(verdict);
        // A non-zero verdict ends the reading as Stopped, which still counts as success below.
        return verdict == 0;
    });
    if (reading.end == SectionEnd::RecordWithoutLineEnd) {
        // Records before the broken one have already run by now.
        LogFailure(run, "ERROR : corrupted arg file\n");
        return false;
    }
    return true;
}
