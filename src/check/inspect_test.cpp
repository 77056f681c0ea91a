#include "check/inspect_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST_F(InspectTest, EachRecordFindingAtItsLine) {
    struct Case {
        std::string record;
        std::vector<std::string> expected;
        CheckOptions options;
    };
    // A record may earn several findings, listed in file order. In 'updater.exe' the letters
    // 'update' are taken as the prefix, so force mode skips the record and the prefix is also
    // reported as part of a word. Empty options mean plain style and force mode; the autonomic
    // style accepts one placeholder but still reports a second.
    const std::vector<Case> cases = {
        {"0 000 flag abort_ne 0", {}, {}},
        {"0 000 flag abort_ne", {"keyword-at-end:4"}, {}},
        {"0 000 flag omit_ret_codes 5; not_omit_flags", {"keyword-at-end:4"}, {}},
        {"0 000 flag reboot", {"keyword-lower-case:4"}, {}},
        {"0 000 flag delayed", {"keyword-lower-case:4"}, {}},
        {"0 000 flag noReboot", {"keyword-in-word:4"}, {}},
        {"0 000 flag abort_ne x", {"number-without-digits:4"}, {}},
        {"0 000 flag abort_ne 4294967296", {"number-wraps:4"}, {}},
        {"0 000 flag omit_ret_codes 1,abc, 12x", {"omit-item-not-number:4", "omit-item-not-number:4"}, {}},
        {"0 000 flag omit_ret_codes 4294967296", {"omit-item-out-of-range:4"}, {}},
        {"0 000 flag abort_ne 0 abort_ne 5", {"keyword-repeated:4"}, {}},
        {"0 000 flag StopAgent abort_ne 5", {"keyword-after-agent:4"}, {}},
        {"0 000 flag StopAgentNow", {"agent-in-word:4"}, {}},
        {"0 000 flag StartAgent", {}, {}},
        {"0 000 flag nothing here", {"flag-without-effect:4"}, {}},
        {"0 000 updater.exe", {"record-skipped-by-mode:4", "prefix-in-word:4"}, {}},
        {"0 000 forced.exe", {"prefix-in-word:4"}, {}},
        {"0 000 force setup.exe", {}, {}},
        {"0 000 flagship.exe", {"flag-in-word:4"}, {}},
        {"0 000 copy !{EXTVAR} !{EXTVAR}", {"placeholder-plain:4", "placeholder-repeated:4"}, {}},
        {"0 000 copy !{EXTVAR} x", {}, With(false, true, false)},
        {"0 000 copy !{EXTVAR} !{EXTVAR}", {"placeholder-repeated:4"}, With(false, true, false)},
        {"0 000 NET STOP x", {}, {}},
        {"0 000 NET STOP x", {"skipped-in-preinstallation:4"}, With(false, false, true)},
        {"0 000 net start Quelmar", {}, With(false, false, true)},
        {"0 000 VORQLET.EXE -x", {"skipped-in-preinstallation:4"}, With(false, false, true)},
        {"1 002 done before", {"record-started:4"}, {}},
        {"0 000 update x", {"record-skipped-by-mode:4"}, {}},
        {"0 00", {"record-short:4"}, {}},
        {"0-000 x", {"record-head:4"}, {}},
        {"0 0x0 x", {"record-head:4"}, {}},
        {"; the section ends at [Manager]", {"header-in-text:4"}, {}},
        {"0 000 echo [Manager]", {"header-in-text:4"}, {}},
    };
    // A step behind each record, so that the rules of a flag line apply.
    for (const Case& c : cases) {
        EXPECT_EQ(Found(Job({c.record, "0 000 end"}), c.options), c.expected) << c.record;
    }
}

// Columns count from 1 in the file's own line. '0 000 flag ' takes 11 characters and 'abort_eq 1 '
// another 11, so 'abort_ne' begins at column 23. The step behind is needed because 'abort_eq 1'
// does define a rule.
TEST_F(InspectTest, FindingColumnsPointAtTheWord) {
    const CheckReport report = InspectArgumentFile(Job({"0 000 flag abort_eq 1 abort_ne", "0 000 x"}), CheckOptions());
    ASSERT_EQ(report.findings.size(), 1u);
    EXPECT_EQ(report.findings[0].column, 23u);
    EXPECT_EQ(report.findings[0].severity, Severity::Warning);
    EXPECT_EQ(report.findings[0].message, "'abort_ne' is the last word of the flag text and defines no rule");

    // The placeholder, replaced by nothing, does not shift the columns behind it.
    const CheckReport shifted = InspectArgumentFile(Job({"0 000 flag !{EXTVAR}abort_ne"}), CheckOptions());
    // This job needs no step behind the flag line, since a keyword without a number leaves no rule
    // that could go unused.
    ASSERT_EQ(shifted.findings.size(), 2u);
    EXPECT_EQ(shifted.findings[0].name, "placeholder-plain");
    EXPECT_EQ(shifted.findings[0].column, 12u);
    EXPECT_EQ(shifted.findings[1].name, "keyword-at-end");
    // The placeholder begins at column 12 and is 9 characters long in the file, so the keyword
    // behind it is at 12 + 9 = 21, although the prepared text holds nothing in its place.
    EXPECT_EQ(shifted.findings[1].column, 21u);
}

TEST_F(InspectTest, PlanFollowsTheRulesAsFlagCommandsChangeThem) {
    const std::string text = Job({
        "1 000 done before",                     // line 4
        "0 000 first",                           // 5
        "0 000 flag abort_ne 0 reboot_eq 3010",  // 6
        "0 000 force second !{EXTVAR}",          // 7
        "; a comment",                           // 8
        "0 000 update third",                    // 9
        "0 000 flag omit_ret_codes 1, 5",        // 10
        "0 000 NET STOP x",                      // 11
        "0 000 force flag abort_ne 9",           // 12
    });
    // Only the preinstallation environment is switched on; it makes 'NET STOP x' a skipped step
    // while the mode stays force.
    CheckOptions options = With(false, false, true);
    const CheckReport report = InspectArgumentFile(text, options);
    struct Expected {
        std::size_t line;
        PlanAction action;
        const char* command;
        const char* rules;
    };
    const std::vector<Expected> expected = {
        {4, PlanAction::Started, "done before", ""},
        {5, PlanAction::Run, "first", "no rules: every code goes on"},
        {6, PlanAction::Flag, "abort_ne 0 reboot_eq 3010", ""},
        {7, PlanAction::Run, "second ", "abort when the code is not 0; restart now when the code is 3010"},
        {9, PlanAction::SkipByMode, "third", "abort when the code is not 0; restart now when the code is 3010"},
        {10, PlanAction::Flag, "omit_ret_codes 1, 5", ""},
        {11, PlanAction::SkipPreinstall, "NET STOP x",
         "abort when the code is not 0; restart now when the code is 3010; codes 1, 5 are ignored"},
        {12, PlanAction::Flag, "abort_ne 9", ""},
    };
    // Stops the test on a wrong count, since the loop indexes the plan by the expected entries.
    ASSERT_EQ(report.plan.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(report.plan[i].line, expected[i].line) << i;
        EXPECT_EQ(report.plan[i].action, expected[i].action) << i;
        EXPECT_EQ(report.plan[i].command, expected[i].command) << i;
        EXPECT_EQ(report.plan[i].rules, expected[i].rules) << i;
    }

    // In update mode the force-prefixed lines are skipped and the update line runs.
    options = With(true, false, false);
    const std::string update = "[Runtime]\r\nFWPATH=" + dir_.string() +
                               "\r\n[UpdCommands]\r\n0 000 force flag abort_ne 0\r\n0 000 update u\r\n[Commands]\r\n";
    const CheckReport updateReport = InspectArgumentFile(update, options);
    ASSERT_EQ(updateReport.plan.size(), 2u);
    EXPECT_EQ(updateReport.plan[0].action, PlanAction::SkipByMode);
    EXPECT_EQ(updateReport.plan[0].rules, "");
    EXPECT_EQ(updateReport.plan[1].action, PlanAction::Run);
    EXPECT_EQ(updateReport.plan[1].rules, "no rules: every code goes on");
}

}  // namespace
