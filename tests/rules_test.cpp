// Return-code rules from flag records to the exit code, in both styles: the
// verdicts, the outcome flags, the restart and the omit list's range error.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "service_fixture.h"

namespace {

using RulesTest = MachineFixture;

// One job and what both styles must make of it. plainExit is compared whole with the logged code,
// so it may hold bits that a process exit code loses. There is no restart count for the autonomic
// style, because the test expects 0 there for all rows.
struct RuleCase {
    const char* name;
    std::vector<std::string> records;
    // Passed to both styles alike. With -n the plain result of the reboot_eq row changes from 5
    // with one restart to 6 with none, while the autonomic result stays 2.
    const char* options;
    std::uint32_t plainExit;
    int plainRestarts;
    std::uint32_t autonomicExit;
};

TEST_F(RulesTest, FlagCombinationsDecideTheVerdictAndTheExitCodeOfBothStyles) {
    // In the row with 10 and 41, the first step returns 10: delayed_eq contributes 0x100000, and
    // the omit list keeps abort_ne 0 from ending the walk. The second returns 41, which restarts
    // and contributes 5, giving 0x100005 and one restart; the autonomic result is 2, not the 1 of
    // a delayed restart alone. In the row with the list 3, "4", the codes 3, 4 and 3 pass and the
    // 5 aborts, giving 2 and 8.
    const RuleCase cases[] = {
        {"no rules", {"0 000 {probe} exit 3"}, "", 0, 0, 0},
        {"abort", {"0 000 flag abort_ne 0", "0 000 {probe} exit 3", "0 000 {probe} exit 0"}, "", 2, 0, 8},
        {"restart", {"0 000 flag reboot_eq 3", "0 000 {probe} exit 3"}, "", 5, 1, 2},
        {"restart under -n", {"0 000 flag reboot_eq 3", "0 000 {probe} exit 3"}, "-n", 6, 0, 2},
        {"Reboot fires at the first step", {"0 000 flag Reboot", "0 000 {probe} exit 0"}, "", 5, 1, 2},
        {"each firing restart rule restarts", {"0 000 flag Reboot reboot_eq 3", "0 000 {probe} exit 3"}, "", 5, 2, 2},
        {"a restart overwrites an abort", {"0 000 flag abort_ne 0 reboot_eq 3", "0 000 {probe} exit 3"}, "", 5, 1, 2},
        {"an omit after a restart ends the walk all the same",
         {"0 000 flag reboot_eq 3 omit_ret_codes 3", "0 000 {probe} exit 3", "0 000 {probe} exit 4"},
         "",
         5,
         1,
         2},
        {"later on 10, now on 41, abort otherwise",
         {"0 000 flag delayed_eq 10 reboot_eq 41 abort_ne 0 omit_ret_codes 10,41", "0 000 {probe} exit 10",
          "0 000 {probe} exit 41", "0 000 {probe} exit 0"},
         "",
         0x100005,
         1,
         2},
        {"a special outcome after a restart ends the walk all the same",
         {"0 000 flag reboot_eq 3 not_supported_OS 3", "0 000 {probe} exit 3", "0 000 {probe} exit 4"},
         "-n",
         6,
         0,
         2},
        {"omit_update_eq",
         {"0 000 flag abort_ne 0 omit_update_eq 3", "0 000 {probe} exit 3", "0 000 {probe} exit 4"},
         "",
         2,
         0,
         8},
        {"omit list read at every step",
         {"0 000 flag abort_ne 0 omit_ret_codes 3, \"4\"", "0 000 {probe} exit 3", "0 000 {probe} exit 4",
          "0 000 {probe} exit 3", "0 000 {probe} exit 5"},
         "",
         2,
         0,
         8},
        {"no adequate hardware", {"0 000 flag no_adequate_HW 7 abort_ne 0", "0 000 {probe} exit 7"}, "", 16, 0, 16},
        {"no adequate hardware alone", {"0 000 flag no_adequate_HW 7", "0 000 {probe} exit 7"}, "", 0, 0, 0},
        {"a special outcome turns later aborts into 0",
         {"0 000 flag not_supported_OS 7 abort_ne 0", "0 000 {probe} exit 7", "0 000 {probe} exit 9"},
         "",
         0,
         0,
         59},
        {"not_omit_flags lets the abort stand",
         {"0 000 flag not_omit_flags not_supported_OS 7 abort_ne 0", "0 000 {probe} exit 7", "0 000 {probe} exit 1"},
         "",
         2,
         0,
         8},
        {"delayed restart and abort", {"0 000 flag Delayed abort_ne 0", "0 000 {probe} exit 3"}, "", 0x100002, 0, 8},
        {"delayed restart and restart under -n",
         {"0 000 flag Delayed Reboot", "0 000 {probe} exit 0"},
         "-n",
         0x100006,
         0,
         2},
        // The autonomic outcome codes, each pair showing which flag comes first.
        {"delayed restart", {"0 000 flag delayed_eq 7", "0 000 {probe} exit 7"}, "", 0x100000, 0, 1},
        {"incorrect target before delayed",
         {"0 000 flag incorrect_target_system 7 Delayed", "0 000 {probe} exit 7"},
         "",
         0x100000,
         0,
         17},
        {"no downgrade before incorrect target",
         {"0 000 flag incorrect_target_system 7 no_downgrade 7", "0 000 {probe} exit 7"},
         "",
         0,
         0,
         63},
        {"txt before no downgrade", {"0 000 flag no_downgrade 7 txt_blocked 7", "0 000 {probe} exit 7"}, "", 0, 0, 24},
        {"bitlocker before txt",
         {"0 000 flag txt_blocked 7 bitlocker_blocked 7", "0 000 {probe} exit 7"},
         "",
         0,
         0,
         23},
        {"package before bitlocker",
         {"0 000 flag bitlocker_blocked 7 pkg_missing 7", "0 000 {probe} exit 7"},
         "",
         0,
         0,
         21},
        {"kernel module before package",
         {"0 000 flag pkg_missing 7 kernel_module_missing 7", "0 000 {probe} exit 7"},
         "",
         0,
         0,
         22},
        {"subsystem before kernel module",
         {"0 000 flag kernel_module_missing 7 not_supported_SubSys 7", "0 000 {probe} exit 7"},
         "",
         0,
         0,
         60},
        {"operating system before subsystem",
         {"0 000 flag not_supported_SubSys 7 not_supported_OS 7", "0 000 {probe} exit 7"},
         "",
         0,
         0,
         59},
    };
    // Comes before the first run, since the restart counts taken in the loop depend on it.
    RecordRestarts();
    for (const RuleCase& c : cases) {
        // Where a restart would be real, only the plain half of a restarting row is left out; the
        // autonomic half still runs, as no restart is expected from it.
        if (c.plainRestarts == 0 || RestartsAreHarmless()) {
            const Run plain = RunPlainJob(c.records, c.options);
            EXPECT_EQ(LoggedExitCode(), c.plainExit) << c.name;
            // A code such as 0x100005 is wider than the 8 bits a POSIX parent usually gets from an
            // exit status, so the expected value goes through ProcessExitCode first.
            EXPECT_EQ(plain.exitCode, ProcessExitCode(c.plainExit)) << c.name;
            EXPECT_EQ(TakeRestarts(), c.plainRestarts) << c.name;
        }
        const Run autonomic = RunAutonomicJob(c.records, c.options);
        EXPECT_EQ(autonomic.exitCode, ProcessExitCode(c.autonomicExit)) << c.name;
        // Must be 0 even after a plain run that restarted, so this relies on the earlier
        // TakeRestarts call having cleared the count.
        EXPECT_EQ(TakeRestarts(), 0) << c.name;
    }
}

TEST_F(RulesTest, AVerdictStopsTheWalkAndTheRestartStepKeepsItsCode) {
    // Both rule sets below restart, so nothing of this test could run without harm.
    if (!RestartsAreHarmless()) GTEST_SKIP() << "a restart here would be real";
    RecordRestarts();
    for (const char* rules : {"reboot_eq 3", "reboot_eq 3 omit_ret_codes 3"}) {
        RunPlainJob({std::string("0 000 flag ") + rules, "0 000 {probe} exit 3", "0 000 {probe} exit 0"});
        // The flag record and the step that returned 3 are marked 1, the latter with its code; the
        // last step keeps 0 000 because the walk ended before it. Naming 3 in the omit list as
        // well changes none of this.
        EXPECT_EQ(JournalCodes(), (std::vector<std::string>{"1 000", "1 003", "0 000"})) << rules;
        EXPECT_EQ(LoggedExitCode(), 5u) << rules;
        EXPECT_EQ(TakeRestarts(), 1) << rules;
    }
}

TEST_F(RulesTest, AnOmitItemOutOfRangeEndsTheProcessWithExitCode1) {
    // 4294967296 is 2 to the power 32, one more than a 32-bit unsigned number can hold. The first
    // step returns 1 and matches the first item. The second returns 5, does not match 1, and so
    // meets the number that is out of range.
    const std::vector<std::string> records = {"0 000 flag abort_ne 0 omit_ret_codes 1, 4294967296",
                                              "0 000 {probe} exit 1", "0 000 {probe} exit 5", "0 000 {probe} exit 0"};
    // The item behind a matching item is not read; the next step reaches it.
    const Run plain = RunPlainJob(records);
    EXPECT_EQ(plain.exitCode, 1u);
    // rfind with position 0 can match only at the start, so this checks that the error text begins
    // with the prefix.
    EXPECT_EQ(plain.errors.rfind("strtoul: ", 0), 0u) << plain.errors;
    EXPECT_EQ(std::count(plain.errors.begin(), plain.errors.end(), '\n'), 1) << plain.errors;
    // The second step is marked as run, but its code 5 does not reach the journal: the process
    // ends while the rules are being applied. The third step is untouched.
    EXPECT_EQ(JournalCodes(), (std::vector<std::string>{"1 000", "1 001", "1 000", "0 000"}));
    // The closing log line must be missing, which shows that the run did not reach its usual end.
    EXPECT_EQ(LogText().find("Ostmerrow returns error"), std::string::npos) << LogText();

    const Run autonomic = RunAutonomicJob(records);
    EXPECT_EQ(autonomic.exitCode, 1u);
    EXPECT_EQ(autonomic.errors.rfind("strtoul: ", 0), 0u) << autonomic.errors;
    EXPECT_EQ(JournalCodes(), (std::vector<std::string>{"1 000", "1 001", "1 000", "0 000"}));
}

}  // namespace
