#include "check/inspection.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "run/codes.h"

namespace {

// In the autonomic style the external variable stays visible as the
// placeholder, since its value is known only when the job is started.
RunState CheckedRunState(const CheckOptions& options) {
    RunState run;
    run.autonomic = options.autonomic;
    run.updateMode = options.update;
    run.forceMode = !options.update;
    run.inMiniNT = options.preinstall;
    run.hasExternalVariable = options.autonomic;
    if (options.autonomic) run.externalVariable = kPlaceholder;
    return run;
}

}  // namespace

Inspection::Inspection(const std::string& bytes, const CheckOptions& options, const InspectionSink& sink)
    : bytes(bytes),
      text(TextOfBytes(const_cast<char*>(bytes.data()), bytes.size())),
      lines(bytes),
      run(CheckedRunState(options)),
      system(options.system),
      file(options.file),
      sink(sink) {}

void AddFinding(Inspection& inspection, const char* name, Severity severity, std::size_t position,
                const std::string& message) {
    Finding finding;
    finding.name = name;
    finding.severity = severity;
    finding.line = inspection.lines.LineOf(position);
    finding.column = inspection.lines.ColumnOf(position);
    finding.message = message;
    inspection.findings.emplace_back(position, std::move(finding));
}

// The records behind `position` add no finding before it. Only the few
// findings of the file as a whole and those of one record wait here. An omit
// item not yet settled holds back what stands behind it, so that its finding
// still goes out in order once a later line settles it.
void ReleaseFindings(Inspection& inspection, std::size_t position) {
    auto& findings = inspection.findings;
    std::stable_sort(findings.begin(), findings.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const auto& unsettled = inspection.rules.outOfRangeItems;
    const std::size_t until = unsettled.empty() ? position : std::min(position, unsettled.front().at);
    auto released = findings.begin();
    for (; released != findings.end() && released->first < until; ++released) {
        if (inspection.sink.finding) inspection.sink.finding(released->second);
    }
    findings.erase(findings.begin(), released);
}

// The substituted external variable shifts what follows it.
std::size_t FilePosition(const RunState& run, const PreparedCommand& prepared, std::size_t commandAt,
                         std::size_t offset) {
    if (prepared.placeholderAt == std::string::npos || offset < prepared.placeholderAt) return commandAt + offset;
    const std::size_t inserted = run.hasExternalVariable ? run.externalVariable.size() : 0;
    if (offset < prepared.placeholderAt + inserted) return commandAt + prepared.placeholderAt;
    return commandAt + offset - inserted + std::strlen(kPlaceholder);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsWordCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

std::string ErrArgFileText() {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(ErrArgFile));
    return text;
}

std::string WordAround(const std::string& text, std::size_t at) {
    std::size_t first = at;
    while (first > 0 && IsWordCharacter(text[first - 1])) --first;
    std::size_t last = at;
    while (last < text.size() && !IsBlank(text[last])) ++last;
    return text.substr(first, last - first);
}
