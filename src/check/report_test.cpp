/*
 * Checks both report writers and the JSON string escaping without inspecting a file. A report is
 * built in memory, wrapped as the two callbacks the writers expect, and the pieces they give are
 * joined and compared with the full expected output. The exit code cases drop the output and look
 * only at the return value.
 */
#include "check/report.h"

#include <gtest/gtest.h>

namespace {

// One finding per severity, in the given order. They share position 3:7, and the quotes in the
// message show whether a writer escapes them.
CheckReport ReportOf(std::vector<Severity> severities) {
    CheckReport report;
    for (const Severity severity : severities) {
        Finding finding;
        finding.name = "some-name";
        finding.severity = severity;
        finding.line = 3;
        finding.column = 7;
        finding.message = "a \"quoted\" word";
        report.findings.push_back(finding);
    }
    return report;
}

using Writer = int (*)(const ReportParts&, const CheckOptions&, const ReportOutput&);

// The parts of a report held whole.
ReportParts PartsOf(const CheckReport& report) {
    // The callbacks refer to `report` rather than copy it, so it must live as long as the parts
    // are used.
    ReportParts parts;
    parts.findings = [&report](const std::function<void(const Finding&)>& take) {
        for (const Finding& finding : report.findings) take(finding);
    };
    parts.plan = [&report](const std::function<void(const PlanEntry&)>& take) {
        for (const PlanEntry& entry : report.plan) take(entry);
    };
    return parts;
}

// What a writer of the report gives, piece after piece.
std::string Written(Writer write, const CheckReport& report, const CheckOptions& options) {
    std::string all;
    write(PartsOf(report), options, [&all](const std::string& piece) { all += piece; });
    return all;
}

// A report made in the argument list lives until the calling expression ends, so the references in
// the parts hold throughout the write.
int ExitCode(Writer write, const CheckReport& report) {
    return write(PartsOf(report), CheckOptions(), [](const std::string&) {});
}

// Both writers go through the same cases, so their exit codes cannot drift apart.
TEST(CheckReport, ExitCodeCountsWarningsAndErrorsButNotNotes) {
    for (const Writer write : {&WriteText, &WriteJson}) {
        EXPECT_EQ(ExitCode(write, ReportOf({})), kExitNothingFound);
        EXPECT_EQ(ExitCode(write, ReportOf({Severity::Note, Severity::Note})), kExitNothingFound);
        EXPECT_EQ(ExitCode(write, ReportOf({Severity::Note, Severity::Warning})), kExitWarningsOnly);
        // The error stands neither first nor last, so a writer that took the code from either end
        // of the list would fail here.
        EXPECT_EQ(ExitCode(write, ReportOf({Severity::Warning, Severity::Error, Severity::Note})), kExitErrors);
    }
}

TEST(CheckReport, JsonStringEscapesEveryByteThatIsNotPrintableAscii) {
    EXPECT_EQ(JsonString("plain"), "\"plain\"");
    EXPECT_EQ(JsonString("a\"b\\c"), "\"a\\\"b\\\\c\"");
    EXPECT_EQ(JsonString(std::string("\r\n\t\x01\x7F", 5)), "\"\\u000D\\u000A\\u0009\\u0001\\u007F\"");
    EXPECT_EQ(JsonString("\xE4\xFF"), "\"\\u00E4\\u00FF\"");
    // The explicit length keeps the zero byte inside the string; without it the text would end
    // after "a".
    EXPECT_EQ(JsonString(std::string("a\0b", 3)), "\"a\\u0000b\"");
}

TEST(CheckReport, TextAndJsonCarryTheSameFindings) {
    CheckOptions options;
    options.file = "gf.arg";
    options.plan = true;
    CheckReport report = ReportOf({Severity::Warning, Severity::Note});
    PlanEntry entry;
    entry.line = 5;
    entry.command = "setup.exe\r\n/s";
    entry.rules = "no rules: every code goes on";
    report.plan.push_back(entry);
    entry.line = 6;
    entry.command = "b.exe";
    entry.rules = "abort when the code is not 0";
    entry.restartLine = 5;
    entry.rulesAfterRestart = "no rules: every code goes on";
    report.plan.push_back(entry);

    EXPECT_EQ(Written(WriteText, report, options),
              "gf.arg:5: rules: no rules: every code goes on\n"
              "gf.arg:5: run: setup.exe\\x0D\\x0A/s\n"
              "gf.arg:6: rules: abort when the code is not 0\n"
              "gf.arg:6: rules-after-restart: if line 5 restarts the machine: no rules: every code goes on\n"
              "gf.arg:6: run: b.exe\n"
              "gf.arg: plan: a rule's verdict other than 0 ends the walk at run time; the records behind it then "
              "stay pending\n"
              "gf.arg:3:7: warning: a \"quoted\" word [some-name]\n"
              "gf.arg:3:7: note: a \"quoted\" word [some-name]\n"
              "gf.arg: 0 errors, 1 warning, 1 note (plain style, force mode, normal environment)\n");
    EXPECT_EQ(Written(WriteJson, report, options),
              "{\"file\":\"gf.arg\",\"checked\":{\"style\":\"plain\",\"mode\":\"force\",\"preinstall\":false},"
              "\"findings\":[{\"name\":\"some-name\",\"severity\":\"warning\",\"line\":3,\"column\":7,"
              "\"message\":\"a \\\"quoted\\\" word\"},{\"name\":\"some-name\",\"severity\":\"note\",\"line\":3,"
              "\"column\":7,\"message\":\"a \\\"quoted\\\" word\"}],\"plan\":[{\"line\":5,\"action\":\"run\","
              "\"command\":\"setup.exe\\u000D\\u000A/s\",\"rules\":\"no rules: every code goes on\"},"
              "{\"line\":6,\"action\":\"run\",\"command\":\"b.exe\",\"rules\":\"abort when the code is not 0\","
              "\"afterRestart\":{\"line\":5,\"rules\":\"no rules: every code goes on\"}}],"
              "\"summary\":{\"errors\":0,\"warnings\":1,\"notes\":1}}\n");
}

}  // namespace
