/*
 * Writes the report of an argument file as text lines or as one JSON document, handing each piece
 * to the caller's output function at once. Both writers pull findings and plan entries through the
 * two callbacks of the parts, and those made here inspect the bytes again on each call. Severities
 * are counted while the findings pass by, so the summary and the exit code can only follow the
 * last finding. The text form puts the plan before the findings, the JSON form after them.
 */
#include "check/report.h"

#include <cstdio>

namespace {

struct Counts {
    std::size_t errors = 0;
    std::size_t warnings = 0;
    std::size_t notes = 0;
};

void Count(Counts& counts, Severity severity) {
    switch (severity) {
    case Severity::Error: ++counts.errors; break;
    case Severity::Warning: ++counts.warnings; break;
    case Severity::Note: ++counts.notes; break;
    }
}

// The worst severity decides: one error among five warnings gives kExitErrors.
int ExitCodeOf(const Counts& counts) {
    if (counts.errors > 0) return kExitErrors;
    return counts.warnings > 0 ? kExitWarningsOnly : kExitNothingFound;
}

// Zero takes the plural too: "0 errors", "1 warning", "2 notes".
std::string Counted(std::size_t count, const char* word) {
    return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

// A command of the plan on one line: its line breaks and other control bytes
// shown as \xHH, so that every plan line stays one line.
std::string OneLine(const std::string& text) {
    std::string line;
    for (const char c : text) {
        // Without the cast a byte such as 0xE4 is negative where char is signed, would compare
        // below 0x20 and be escaped as a control byte.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            line += escaped;
        } else {
            line += c;
        }
    }
    return line;
}

}  // namespace

// The callbacks keep references to `bytes` and `options`, so both must outlive the returned parts.
ReportParts PartsOfFile(const std::string& bytes, const CheckOptions& options) {
    ReportParts parts;
    parts.findings = [&bytes, &options](const std::function<void(const Finding&)>& take) {
        InspectArgumentFile(bytes, options, InspectionSink{take, nullptr});
    };
    parts.plan = [&bytes, &options](const std::function<void(const PlanEntry&)>& take) {
        InspectArgumentFile(bytes, options, InspectionSink{nullptr, take});
    };
    return parts;
}

int WriteText(const ReportParts& parts, const CheckOptions& options, const ReportOutput& out) {
    if (options.plan) {
        parts.plan([&](const PlanEntry& entry) {
            const std::string where = options.file + ":" + std::to_string(entry.line) + ": ";
            if (!entry.rules.empty()) out(where + "rules: " + entry.rules + "\n");
            if (entry.restartLine != 0) {
                out(where + "rules-after-restart: if line " + std::to_string(entry.restartLine) +
                    " restarts the machine: " + entry.rulesAfterRestart + "\n");
            }
            out(where + PlanActionWord(entry.action) + ": " + OneLine(entry.command) + "\n");
        });
        out(options.file +
            ": plan: a rule's verdict other than 0 ends the walk at run time; the records behind it then stay "
            "pending\n");
    }
    // The callback below fills this by reference, so it is complete only once `parts.findings` has
    // returned.
    Counts counts;
    parts.findings([&](const Finding& finding) {
        Count(counts, finding.severity);
        out(options.file + ":" + std::to_string(finding.line) + ":" + std::to_string(finding.column) + ": " +
            SeverityWord(finding.severity) + ": " + OneLine(finding.message) + " [" + finding.name + "]\n");
    });
    out(options.file + ": " + Counted(counts.errors, "error") + ", " + Counted(counts.warnings, "warning") + ", " +
        Counted(counts.notes, "note") + " (" + CheckedFor(options) + ")\n");
    return ExitCodeOf(counts);
}

int WriteJson(const ReportParts& parts, const CheckOptions& options, const ReportOutput& out) {
    out("{\"file\":" + JsonString(options.file) +
        ",\"checked\":{\"style\":" + JsonString(options.autonomic ? "autonomic" : "plain") +
        ",\"mode\":" + JsonString(options.update ? "update" : "force") +
        ",\"preinstall\":" + (options.preinstall ? "true" : "false") + "},\"findings\":[");
    Counts counts;
    // Empty before the first element and a comma from then on, so an empty list comes out as []
    // and no comma trails.
    const char* separator = "";
    parts.findings([&](const Finding& finding) {
        Count(counts, finding.severity);
        out(separator);
        out("{\"name\":" + JsonString(finding.name) + ",\"severity\":" + JsonString(SeverityWord(finding.severity)) +
            ",\"line\":" + std::to_string(finding.line) + ",\"column\":" + std::to_string(finding.column) +
            ",\"message\":" + JsonString(finding.message) + "}");
        separator = ",";
    });
    out("]");
    if (options.plan) {
        out(",\"plan\":[");
        // Reset because the findings may have left a comma here, which would then stand right
        // behind the opening bracket.
        separator = "";
        parts.plan([&](const PlanEntry& entry) {
            out(separator);
            // The object stays open here, so that the optional members can follow, each bringing
            // its own leading comma; the brace is closed after them.
            out("{\"line\":" + std::to_string(entry.line) + ",\"action\":" + JsonString(PlanActionWord(entry.action)) +
                ",\"command\":" + JsonString(entry.command));
            if (!entry.rules.empty()) out(",\"rules\":" + JsonString(entry.rules));
            if (entry.restartLine != 0) {
                out(",\"afterRestart\":{\"line\":" + std::to_string(entry.restartLine) +
                    ",\"rules\":" + JsonString(entry.rulesAfterRestart) + "}");
            }
            out("}");
            separator = ",";
        });
        out("]");
    }
    out(",\"summary\":{\"errors\":" + std::to_string(counts.errors) +
        ",\"warnings\":" + std::to_string(counts.warnings) + ",\"notes\":" + std::to_string(counts.notes) + "}}\n");
    return ExitCodeOf(counts);
}
