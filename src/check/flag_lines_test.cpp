#include "check/inspect_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An omit item above 4294967295 ends the run only when an evaluation reads
// its list: an error where an evaluated step follows while the list is in
// force, a warning where a later list replaces it first or nothing follows.
TEST_F(InspectTest, OmitItemOutOfRangeIsAnErrorOnlyWhereAStepReadsIt) {
    const std::string bad = "0 000 flag omit_ret_codes 4294967296";  // line 4
    struct Case {
        std::vector<std::string> records;
        Severity severity;
        const char* why;
        CheckOptions options;
    };
    const std::vector<Case> cases = {
        {{bad, "0 000 x"}, Severity::Error, "when the step on line 5 is evaluated", {}},
        {{bad, "0 000 flag abort_ne 0", "0 000 x"}, Severity::Error, "the step on line 6", {}},
        {{bad, "0 000 update x"}, Severity::Error, "the step on line 5", {}},
        {{bad, "0 000 NET STOP x"}, Severity::Error, "the step on line 5", With(false, false, true)},
        // Flag texts that are not applied keep the list in force.
        {{bad, "0 000 update flag omit_ret_codes 5", "0 000 x"}, Severity::Error, "the step on line 6", {}},
        {{bad, "0 000 flag StopAgent omit_ret_codes 5", "0 000 x"}, Severity::Error, "the step on line 6", {}},
        {{bad}, Severity::Warning, "harmless here: no step is evaluated behind it", {}},
        {{bad, "1 000 x", "0 000 flag abort_ne 0"}, Severity::Warning, "no step is evaluated", {}},
        {{bad, "0 000 flag omit_ret_codes 5", "0 000 x"},
         Severity::Warning,
         "harmless here: the omit_ret_codes on line 5 replaces its list",
         {}},
        {{bad, "; x", "0 000 flag abort_ne 1 omit_ret_codes 5; Delayed", "0 000 x"},
         Severity::Warning,
         "on line 6 replaces",
         {}},
        // In update mode the walk ends at [Commands]: its steps read no list.
        {{bad}, Severity::Warning, "no step is evaluated", With(true, false, false)},
    };
    for (const Case& c : cases) {
        std::string text = Job(c.records);
        if (c.options.update) {
            text = "[Runtime]\r\nFWPATH=" + dir_.string() + "\r\n[UpdCommands]\r\n" + c.records[0] +
                   "\r\n[Commands]\r\n0 000 x\r\n";
        }
        std::vector<const Finding*> outOfRange;
        const CheckReport report = InspectArgumentFile(text, c.options);
        for (const Finding& finding : report.findings) {
            if (finding.name == "omit-item-out-of-range") outOfRange.push_back(&finding);
        }
        ASSERT_EQ(outOfRange.size(), 1u) << c.records.back();
        EXPECT_EQ(outOfRange[0]->line, 4u);
        EXPECT_EQ(outOfRange[0]->severity, c.severity) << c.records.back() << ": " << outOfRange[0]->message;
        EXPECT_NE(outOfRange[0]->message.find(c.why), std::string::npos) << outOfRange[0]->message;
    }

    // Each list is settled by what follows it: the first list is replaced,
    // the second is read by the step behind it.
    const CheckReport both =
        InspectArgumentFile(Job({bad, "0 000 flag omit_ret_codes 1, 99999999999", "0 000 x"}), CheckOptions());
    ASSERT_EQ(both.findings.size(), 2u);
    EXPECT_EQ(both.findings[0].severity, Severity::Warning);
    EXPECT_EQ(both.findings[1].line, 5u);
    EXPECT_EQ(both.findings[1].severity, Severity::Error);
}

// The rules of a flag line apply to the steps behind it: with none in the
// section, they apply to no code, on either system. Said at the section's end
// marker, where it is settled.
TEST_F(InspectTest, FlagLineWithoutAStepBehindIt) {
    struct Case {
        const char* label;
        std::vector<std::string> records;  // from line 4 on; [Manager] behind them
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"the last record", {"0 000 x", "0 000 flag Reboot"}, {"rules-without-step:6"}},
        {"only flag lines behind",
         {"0 000 x", "0 000 flag abort_ne 0", "0 000 flag StopAgent", "0 000 flag Delayed"},
         {"rules-without-step:8", "rules-without-step:8"}},
        {"started records and comments behind",
         {"0 000 flag abort_ne 0", "; x", "1 000 y"},
         {"record-started:6", "rules-without-step:7"}},
        {"a step behind", {"0 000 flag abort_ne 0", "0 000 x"}, {}},
        {"a skipped step behind", {"0 000 flag abort_ne 0", "0 000 update x"}, {"record-skipped-by-mode:5"}},
        {"an agent command", {"0 000 x", "0 000 flag StopAgent"}, {}},
        {"a flag line not applied", {"0 000 x", "0 000 update flag Reboot"}, {"record-skipped-by-mode:5"}},
    };
    for (const Case& c : cases) {
        for (const auto& system : {WindowsSystem(), HostSystem()}) {
            EXPECT_EQ(Found(Job(c.records), On(system)), c.expected) << c.label;
        }
    }
    const CheckReport report = InspectArgumentFile(Job({"0 000 x", "0 000 flag Reboot"}), CheckOptions());
    ASSERT_EQ(report.findings.size(), 1u);
    EXPECT_EQ(report.findings[0].column, 1u);
    EXPECT_EQ(report.findings[0].message,
              "the flag line on line 5 has no step whose code is evaluated behind it in the section (only flag lines, "
              "started records or none follow): its rules (restart now after every command) never apply, and the run "
              "ends as if it were not there. Put it in front of the steps it is meant for");
    // In update mode the section ends at [Commands].
    const std::string update =
        "[Runtime]\r\nFWPATH=" + dir_.string() + "\r\n[UpdCommands]\r\n0 000 flag Delayed\r\n[Commands]\r\n0 000 x\r\n";
    EXPECT_EQ(Found(update, With(true, false, false)), std::vector<std::string>{"rules-without-step:5"});
}

// A flag line is a record: the run that follows a restart does not apply it
// again. The first step behind a record that can restart is warned about,
// unless the flag line stands again between them.
TEST_F(InspectTest, RulesLostAfterARestart) {
    const std::string rules = "0 000 flag delayed_eq 3010 reboot_eq 1641 abort_ne 0 omit_ret_codes 3010,1641";
    struct Case {
        const char* label;
        std::vector<std::string> records;  // from line 4 on
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"the next installer loses the rules", {rules, "0 000 a.exe", "0 000 b.exe"}, {"rules-lost-after-restart:6"}},
        {"the flag line repeated", {rules, "0 000 a.exe", rules, "0 000 b.exe"}, {}},
        {"only some rules repeated",
         {rules, "0 000 a.exe", "0 000 flag abort_ne 0", "0 000 b.exe"},
         {"rules-lost-after-restart:7"}},
        {"a comment and a started record between",
         {rules, "0 000 a.exe", "; x", "1 000 y", "0 000 b.exe"},
         {"record-started:7", "rules-lost-after-restart:8"}},
        {"no restart rule", {"0 000 flag abort_ne 0", "0 000 a.exe", "0 000 b.exe"}, {}},
        {"a restart on no code", {"0 000 flag reboot_lt 0 abort_ne 0", "0 000 a.exe", "0 000 b.exe"}, {}},
        {"the last step", {rules, "0 000 a.exe"}, {}},
        // A skipped command's code is 0: it restarts only where 0 does.
        {"skipped, no restart on 0", {rules, "0 000 update a.exe", "0 000 b.exe"}, {"record-skipped-by-mode:5"}},
        {"skipped, a restart on 0",
         {"0 000 flag reboot_eq 0 abort_ne 0", "0 000 update a.exe", "0 000 b.exe"},
         {"record-skipped-by-mode:5", "rules-lost-after-restart:6"}},
        // echo and rem return 0, which no lost rule here acts on; the step
        // behind them is warned instead.
        {"an echo before the flag line", {rules, "0 000 a.exe", "0 000 echo Step 2", rules, "0 000 b.exe"}, {}},
        {"a rem and an echo, no flag line",
         {rules, "0 000 a.exe", "0 000 rem next", "0 000 ECHO x", "0 000 b.exe"},
         {"rules-lost-after-restart:8"}},
        {"an echo into a file", {rules, "0 000 a.exe", "0 000 echo x > log.txt"}, {"rules-lost-after-restart:6"}},
        {"an echo and a second command",
         {rules, "0 000 a.exe", "0 000 echo x & b.exe"},
         {"rules-lost-after-restart:6"}},
        {"a lost rule that acts on 0",
         {"0 000 flag reboot_eq 1641 Delayed", "0 000 a.exe", "0 000 echo x"},
         {"rules-lost-after-restart:6"}},
        // Every step restarts: each step behind one is the first of a run.
        {"a restart after every command",
         {"0 000 flag Reboot", "0 000 a.exe", "0 000 b.exe", "0 000 c.exe"},
         {"rules-lost-after-restart:6", "rules-lost-after-restart:7"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Found(Job(c.records), On(WindowsSystem())), c.expected) << c.label;
    }
    // rem is no command of /bin/sh: its code is not 0.
    EXPECT_EQ(Found(Job({rules, "0 000 a.exe", "0 000 rem x"}), On(HostSystem())),
              std::vector<std::string>{"rules-lost-after-restart:6"});
    EXPECT_EQ(Found(Job({rules, "0 000 a.exe", "0 000 echo x", rules, "0 000 b.exe"}), On(HostSystem())),
              std::vector<std::string>{});

    // A check behind a plain abort rule loses only the restart rules, and says so.
    const CheckReport check = InspectArgumentFile(
        Job({rules, "0 000 a.exe", "0 000 flag abort_ne 0", "0 000 reg query HKLM\\x"}), CheckOptions());
    ASSERT_EQ(check.findings.size(), 1u);
    EXPECT_NE(check.findings[0].message.find(
                  "(restart now when the code is 1641; note a delayed restart when the code is 3010; codes 3010, 1641 "
                  "are ignored; the restart rules among them: restart now when the code is 1641; note a delayed "
                  "restart when the code is 3010)"),
              std::string::npos)
        << check.findings[0].message;

    const CheckReport report = InspectArgumentFile(Job({rules, "0 000 flag abort_eq 5", "0 000 a.exe",
                                                        "0 000 flag abort_ne 0", "0 000 b.exe", rules, "0 000 c.exe"}),
                                                   CheckOptions());
    // Line 8 keeps abort_ne 0 of line 7; line 10 has all of line 9, but not
    // abort_eq 5 of line 5.
    ASSERT_EQ(report.findings.size(), 2u);
    EXPECT_EQ(report.findings[0].line, 8u);
    EXPECT_EQ(report.findings[0].message,
              "if the machine restarts at line 6, this record runs in the next run without the rules of the flag "
              "lines on lines 4, 5 (abort when the code is 5; restart now when the code is 1641; note a delayed "
              "restart when the code is 3010; codes 3010, 1641 are ignored; the restart rules among them: restart "
              "now when the code is 1641; note a delayed restart when the code is 3010): a flag line is a record and "
              "does not run again. Repeat the flag lines behind line 6");
    EXPECT_EQ(report.findings[1].line, 10u);
    EXPECT_NE(report.findings[1].message.find("at line 8, this record runs in the next run without the rules of the "
                                              "flag line on line 5 (abort when the code is 5; no restart rule among "
                                              "them)"),
              std::string::npos)
        << report.findings[1].message;
    // The plan shows the rules of the run after the restart where they differ.
    struct Expected {
        std::size_t line;
        std::size_t restartLine;
        const char* rulesAfterRestart;
    };
    const std::vector<Expected> expected = {
        {4, 0, ""},
        {5, 0, ""},
        {6, 0, ""},
        {7, 0, ""},
        {8, 6, "abort when the code is not 0"},
        {9, 0, ""},
        {10, 8,
         "abort when the code is not 0; restart now when the code is 1641; note a delayed restart when the code is "
         "3010; codes 3010, 1641 are ignored"},
    };
    ASSERT_EQ(report.plan.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(report.plan[i].line, expected[i].line);
        EXPECT_EQ(report.plan[i].restartLine, expected[i].restartLine) << expected[i].line;
        EXPECT_EQ(report.plan[i].rulesAfterRestart, expected[i].rulesAfterRestart) << expected[i].line;
    }
}

}  // namespace
