/*
 * Turns the bytes of an argument file into findings and plan entries for a sink. One Inspection
 * holds the state of a check: the text, the simulated rules and the findings that wait. The checks
 * of the file as a whole come first, then the records of the command section in file order, and a
 * last release hands out what still waits.
 */
#include "check/inspect.h"

#include "argfile/section.h"
#include "check/command_records.h"
#include "check/file_text.h"
#include "check/flag_lines.h"
#include "check/inspection.h"
#include "run/text_view.h"

namespace {

// The records of `section` in file order; the findings that stand before a
// record go out before it is checked.
void CheckSection(Inspection& inspection, const CommandSection& section) {
    const SectionReading reading =
        ReadSectionLines(inspection.text, section.start, section.end, [&inspection](const SectionLine& line) {
            ReleaseFindings(inspection, line.start);
            CheckSectionLine(inspection, line);
            return true;
        });
    // Omit items out of range that no later line settled are decided here; until then they hold
    // back the findings behind them.
    SettleRulesAtSectionEnd(inspection, section.end);
    if (reading.end == SectionEnd::RecordWithoutLineEnd) {
        AddFinding(inspection, "record-without-line-end", Severity::Error, reading.lineAt,
                   "the record has no line end: the run stops here with 'corrupted arg file' and " + ErrArgFileText());
    }
}

}  // namespace

void InspectArgumentFile(const std::string& bytes, const CheckOptions& options, const InspectionSink& sink) {
    Inspection inspection(bytes, options, sink);
    if (CheckFileEncoding(inspection)) {
        CheckFwPath(inspection);
        const CommandSection section = FindCommandSection(inspection.text, inspection.run.updateMode);
        CheckHeaders(inspection, section);
        if (section.start != kNotFound && section.end != kNotFound) CheckSection(inspection, section);
    }
    // Reached after a failed encoding check too, so that what was found up to there still goes
    // out.
    ReleaseFindings(inspection, kNotFound);
}

CheckReport InspectArgumentFile(const std::string& bytes, const CheckOptions& options) {
    CheckReport report;
    // Both callbacks refer to the local report, which outlives the call that uses them.
    const InspectionSink sink{[&report](const Finding& finding) { report.findings.push_back(finding); },
                              [&report](const PlanEntry& entry) { report.plan.push_back(entry); }};
    InspectArgumentFile(bytes, options, sink);
    return report;
}

std::string CheckedFor(const CheckOptions& options) {
    return std::string(options.autonomic ? "autonomic style" : "plain style") +
           (options.update ? ", update mode" : ", force mode") +
           (options.preinstall ? ", preinstallation environment" : ", normal environment");
}
