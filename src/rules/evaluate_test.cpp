/*
 * Pins the reading of omit lists and the verdicts of rule evaluation. The item tests call
 * ParseListNumber, ReadOmitItem and OmitListItems directly; the evaluation tests fill a RunState
 * through ApplyFlagCommand and feed EvaluateRules one code after another. The same RunState goes
 * through all steps of a case, because flags set by one step change the verdicts of later ones.
 */
#include "rules/evaluate.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "rules/flag_command.h"
#include "run/codes.h"

namespace {

TEST(ParseListNumber, ReadsItemsAsDecimalNumbersOrMinusOne) {
    // Blanks and newlines are cut from the end, a tab is not: `5` and a tab read as no number,
    // while a tab before the 5 is skipped. Values wrap into 32 bits signed, so 2147483648 becomes
    // INT_MIN. After a first minus sign the rest is read with a sign of its own, which is why
    // `--5` gives 5.
    const struct {
        std::string item;
        std::int32_t value;
    } cases[] = {
        {"12", 12},
        {"0", 0},
        {" 12", 12},
        {"12  ", 12},
        {"12\n", 12},
        {"12 \n \n", 12},
        {"\t5", 5},
        {"\r5", 5},
        {"-1", -1},
        {"-5", -5},
        {"  -5", -5},
        {"+7", 7},
        {"--5", 5},
        {"-+5", -5},
        {"- 5", -5},
        {"4294967295", -1},
        {"-4294967295", 1},
        {"2147483648", INT_MIN},
        {"2147483647", INT_MAX},
        // No number: -1, with or without the minus sign.
        {"12x", -1},
        {"abc", -1},
        {"-5x", -1},
        {"1 2", -1},
        {"5\t", -1},
        {"5\r", -1},
        {"+", -1},
        {"", -1},
        {"   ", -1},
        {"\n", -1},
        // A lone minus sign leaves nothing to convert.
        {"-", 0},
        {"  -  ", 0},
        // Items longer than 511 characters are read whole.
        {std::string(600, '0') + "12", 12},
        {std::string(600, ' ') + "7", 7},
        {std::string(600, ' ') + "-" + std::string(600, '0') + "3", -3},
        {"7" + std::string(600, ' ') + "x", -1},
    };
    // An empty run will do: ParseListNumber uses it only when an item is out of range, and no item
    // above is.
    const RunState run;
    for (const auto& c : cases) EXPECT_EQ(ParseListNumber(run, c.item, 10), c.value) << '"' << c.item << '"';
}

TEST(ParseListNumber, ReadsDigitsOfTheGivenBase) {
    const RunState run;
    EXPECT_EQ(ParseListNumber(run, "ff", 16), 255);
    EXPECT_EQ(ParseListNumber(run, "-10", 8), -8);
    EXPECT_EQ(ParseListNumber(run, "z", 36), 35);
    // 9 is no octal digit, so text is left over after the 1 and the whole item counts as no
    // number.
    EXPECT_EQ(ParseListNumber(run, "19", 8), -1);
}

TEST(ParseListNumberDeathTest, EndsTheProcessAboveTheUnsigned32BitRange) {
    const RunState run;
    // 4294967296 is the first value that does not fit. The minus sign does not help, since the
    // digits are checked before the sign is applied, and neither does the trailing x: ReadOmitItem
    // looks at the range before it looks at leftover text.
    for (const std::string& item :
         {std::string("4294967296"), std::string("-4294967296"), std::string(" 99999999999999999999999"),
          std::string("4294967296x"), std::string(600, '9')}) {
        EXPECT_EXIT(ParseListNumber(run, item, 10), testing::ExitedWithCode(1), "^strtoul: .+\n$") << item;
    }
}

// One evaluated step: its return code and the verdict it must give.
struct Step {
    std::int32_t code;
    // Plain style: 0 goes on, 2 aborts, 6 is a restart suppressed by -n, 16 is no adequate
    // hardware. Autonomic style: 8 aborts and 2 asks for a restart.
    std::int32_t verdict;
};

struct EvaluationCase {
    const char* name;
    // Applied in order before the first step; a second omit_ret_codes text replaces the list of
    // the first.
    std::vector<const char*> flagTexts;
    bool autonomic;
    // Must be true in a plain case whose restart rule fires, or StartRestart would go on to
    // RestartSystem.
    bool noReboot;
    std::vector<Step> steps;
};

// Plain restart verdicts (5) call the real restart; they are checked by the
// black-box suite on a simulated machine. Here restarts run under -n (6) or in
// the autonomic style (2), where no restart is started.
TEST(EvaluateRules, GivesTheVerdictOfTheLastFiringSlotAdjustedByTheFlags) {
    // In the case with 3010 and 1641, both codes differ from 0 and stand in the omit list. For
    // 3010 the omit slot takes the abort back to 0 and only the delayed flag is set; for 1641 the
    // restart has raised the least verdict to 6, so the omit slot leaves 6; 1603 is not in the
    // list and keeps the abort's 2.
    const EvaluationCase cases[] = {
        {"empty table", {}, false, false, {{0, 0}, {1, 0}, {-1, 0}, {666, 0}}},
        {"abort_ne", {"abort_ne 0"}, false, false, {{0, 0}, {1, 2}, {-1, 2}}},
        {"abort_eq", {"abort_eq 3"}, false, false, {{3, 2}, {4, 0}}},
        {"abort_gt is unsigned", {"abort_gt 5"}, false, false, {{5, 0}, {6, 2}, {-1, 2}, {INT_MIN, 2}}},
        {"abort_gt -1 never fires", {"abort_gt -1"}, false, false, {{-1, 0}, {0, 0}, {INT_MAX, 0}}},
        {"abort_lt is unsigned", {"abort_lt 5"}, false, false, {{4, 2}, {0, 2}, {5, 0}, {-1, 0}}},
        {"abort_lt 0 never fires", {"abort_lt 0"}, false, false, {{0, 0}, {-1, 0}, {5, 0}}},
        {"abort_lt -1", {"abort_lt -1"}, false, false, {{-1, 0}, {-2, 2}}},
        {"a later restart overwrites an abort", {"abort_ne 0 reboot_eq 5"}, false, true, {{5, 6}, {4, 2}, {0, 0}}},
        {"Reboot fires at every step", {"Reboot"}, false, true, {{0, 6}, {1, 6}, {-1, 6}}},
        {"reboot_ne", {"reboot_ne 0"}, false, true, {{0, 0}, {3, 6}}},
        {"reboot_gt without abort", {"reboot_gt 10"}, false, true, {{11, 6}, {10, 0}, {-1, 6}}},
        {"reboot_lt", {"reboot_lt 10"}, false, true, {{9, 6}, {10, 0}}},
        {"omit_update_eq overrides an abort", {"abort_ne 0 omit_update_eq 5"}, false, false, {{5, 0}, {4, 2}}},
        {"an omit list leaves a restart's verdict", {"reboot_eq 5 omit_ret_codes 5"}, false, true, {{5, 6}, {4, 0}}},
        {"omit_update_eq leaves a restart's verdict", {"Reboot omit_update_eq 5"}, false, true, {{5, 6}, {4, 6}}},
        {"later on 3010, now on 1641, abort otherwise",
         {"delayed_eq 3010 reboot_eq 1641 abort_ne 0 omit_ret_codes 3010,1641"},
         false,
         true,
         {{0, 0}, {3010, 0}, {1641, 6}, {1603, 2}}},
        {"a special outcome leaves a restart's verdict",
         {"reboot_eq 5 not_supported_OS 5 abort_ne 0"},
         false,
         true,
         {{5, 6}, {9, 0}}},
        {"no adequate hardware's 16 stands after a restart",
         {"reboot_eq 7 no_adequate_HW 7"},
         false,
         true,
         {{7, 16}, {8, 0}}},
        {"delayed rules give no verdict", {"Delayed delayed_eq 3"}, false, false, {{3, 0}, {0, 0}}},
        {"a special outcome stays and turns aborts into 0",
         {"not_supported_OS 7 abort_ne 0"},
         false,
         false,
         {{6, 2}, {7, 0}, {9, 0}}},
        {"each special outcome flag turns an abort into 0",
         {"abort_ne 0 not_supported_SubSys 1 kernel_module_missing 2 pkg_missing 3 incorrect_target_system 4 "
          "bitlocker_blocked 5 txt_blocked 6 no_downgrade 7"},
         false,
         false,
         {{8, 2}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}}},
        {"no adequate hardware turns aborts into 16",
         {"no_adequate_HW 7 abort_ne 0"},
         false,
         false,
         {{0, 0}, {7, 16}, {9, 16}, {0, 0}}},
        {"no adequate hardware alone", {"no_adequate_HW 7"}, false, false, {{7, 0}, {8, 0}}},
        {"special outcomes win over no adequate hardware",
         {"no_adequate_HW 7 pkg_missing 8 abort_ne 0"},
         false,
         false,
         {{7, 16}, {8, 0}, {9, 0}}},
        {"not_omit_flags lets verdicts stand from a step with 1",
         {"not_omit_flags not_supported_OS 7 abort_ne 0"},
         false,
         false,
         {{7, 0}, {9, 0}, {1, 2}, {9, 2}}},
        {"not_omit_flags with no adequate hardware",
         {"not_omit_flags no_adequate_HW 7 abort_ne 0"},
         false,
         false,
         {{7, 16}, {1, 2}, {7, 2}}},
        {"omit list read at every step",
         {"abort_ne 0 omit_ret_codes 12, 34"},
         false,
         false,
         {{12, 0}, {34, 0}, {13, 2}, {34, 0}, {12, 0}}},
        {"omit list items that are no number read as -1",
         {"abort_ne 0 omit_ret_codes 12x"},
         false,
         false,
         {{12, 2}, {-1, 0}}},
        {"omit list of abc and -5x", {"abort_ne 0 omit_ret_codes abc,-5x"}, false, false, {{-5, 2}, {-1, 0}}},
        {"omit list with -1", {"abort_ne 0 omit_ret_codes -1"}, false, false, {{-1, 0}, {1, 2}}},
        {"omit list blanks between commas read as -1",
         {"abort_ne 0 omit_ret_codes 3,   ,4"},
         false,
         false,
         {{-1, 0}, {3, 0}, {4, 0}, {5, 2}}},
        {"omit list empty items are passed over",
         {"abort_eq 0 abort_ne 0 omit_ret_codes ,,4,"},
         false,
         false,
         {{-1, 2}, {0, 2}, {4, 0}}},
        {"omit list lone minus reads as 0", {"abort_eq 0 omit_ret_codes -"}, false, false, {{0, 0}}},
        {"empty omit list matches nothing",
         {"abort_eq 0 abort_ne 0 omit_ret_codes ; x"},
         false,
         false,
         {{0, 2}, {-1, 2}}},
        {"omit list in quotes with tabs",
         {"abort_ne 0 omit_ret_codes \"12,\t34\"\t"},
         false,
         false,
         {{12, 0}, {34, 0}, {35, 2}}},
        {"a later omit list replaces the earlier",
         {"abort_ne 0 omit_ret_codes 12", "omit_ret_codes 34"},
         false,
         false,
         {{12, 2}, {34, 0}}},
        {"autonomic abort", {"abort_ne 0"}, true, false, {{0, 0}, {1, 8}}},
        {"autonomic restart", {"reboot_eq 5"}, true, false, {{5, 2}, {4, 0}}},
        {"autonomic restart under -n", {"reboot_eq 5"}, true, true, {{5, 2}}},
        {"autonomic restart kept by the omit list", {"reboot_eq 5 omit_ret_codes 5"}, true, false, {{5, 2}, {4, 0}}},
        {"autonomic no adequate hardware", {"no_adequate_HW 7 abort_ne 0"}, true, false, {{7, 16}, {1, 16}}},
        {"autonomic special outcome", {"txt_blocked 7 abort_ne 0"}, true, false, {{7, 0}, {1, 0}}},
    };
    for (const EvaluationCase& c : cases) {
        RunState run;
        run.autonomic = c.autonomic;
        run.noReboot = c.noReboot;
        for (const char* flagText : c.flagTexts) ApplyFlagCommand(run, flagText);
        // In the not_omit_flags case the code 9 comes twice: first the flag set by 7 turns its
        // abort into 0, then, after a step with 1 has set notOmitFlags, the same code keeps its 2.
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            EXPECT_EQ(EvaluateRules(run, c.steps[i].code), c.steps[i].verdict)
                << c.name << ", step " << i << " with " << c.steps[i].code;
        }
    }
}

TEST(EvaluateRules, SetsTheOutcomeFlagOfAFiringRuleOnly) {
    const struct {
        const char* flagText;
        // A pointer to member, so one loop can check this flag against all the others.
        bool RunState::*flag;
        // A code for which the rule stays silent. For not_omit_flags 7 that is 7 itself: its rule
        // fires on 1, not on the number in its text.
        std::int32_t quietCode;
        std::int32_t firingCode;
    } cases[] = {
        {"delayed_ne 7", &RunState::delayedReboot, 7, 6},
        {"delayed_eq 7", &RunState::delayedReboot, 6, 7},
        {"delayed_gt 7", &RunState::delayedReboot, 7, -1},
        {"delayed_lt 7", &RunState::delayedReboot, -1, 6},
        {"no_downgrade 7", &RunState::noDowngrade, 6, 7},
        {"not_supported_SubSys 7", &RunState::notSupportedSubSys, 6, 7},
        {"no_adequate_HW 7", &RunState::noAdequateHw, 6, 7},
        {"not_supported_OS 7", &RunState::notSupportedOs, 6, 7},
        {"kernel_module_missing 7", &RunState::kernelModuleMissing, 6, 7},
        {"pkg_missing 7", &RunState::pkgMissing, 6, 7},
        {"incorrect_target_system 7", &RunState::incorrectTargetSystem, 6, 7},
        {"bitlocker_blocked 7", &RunState::bitlockerBlocked, 6, 7},
        {"txt_blocked 7", &RunState::txtBlocked, 6, 7},
        {"not_omit_flags 7", &RunState::notOmitFlags, 7, 1},
    };
    // A flag missing from this list could be set by the wrong rule unnoticed, so a new outcome
    // flag belongs here too.
    bool RunState::*const allFlags[] = {
        &RunState::delayedReboot,         &RunState::noAdequateHw,        &RunState::notSupportedOs,
        &RunState::notSupportedSubSys,    &RunState::kernelModuleMissing, &RunState::pkgMissing,
        &RunState::incorrectTargetSystem, &RunState::bitlockerBlocked,    &RunState::txtBlocked,
        &RunState::noDowngrade,           &RunState::notOmitFlags,
    };
    for (const auto& c : cases) {
        RunState run;
        ApplyFlagCommand(run, c.flagText);
        EXPECT_EQ(EvaluateRules(run, c.quietCode), 0) << c.flagText;
        for (bool RunState::*flag : allFlags) EXPECT_FALSE(run.*flag) << c.flagText;
        EXPECT_EQ(EvaluateRules(run, c.firingCode), 0) << c.flagText;
        // Another quiet step after the firing one: the flag must still be set, since evaluation
        // never clears one.
        EXPECT_EQ(EvaluateRules(run, c.quietCode), 0) << c.flagText;
        for (bool RunState::*flag : allFlags) EXPECT_EQ(run.*flag, flag == c.flag) << c.flagText;
    }
}

TEST(EvaluateRules, PrintsTheDelayedLineAtEveryEvaluationUnderVerbose) {
    RunState run;
    ApplyFlagCommand(run, "Delayed");
    run.verbose = true;
    testing::internal::CaptureStdout();
    // Delayed fires whatever the code, and the second call prints again although the flag is
    // already set by the first.
    EvaluateRules(run, 0);
    EvaluateRules(run, 3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "check delayed reboot flag found\ncheck delayed reboot flag found\n");
}

TEST(EvaluateRulesDeathTest, AnOmitItemOutOfRangeEndsTheProcessWhenItIsReached) {
    RunState run;
    ApplyFlagCommand(run, "abort_ne 0 omit_ret_codes 1, 4294967296, 2");
    // The first item matches 1, so reading stops before the large item and the omit slot turns the
    // abort into 0.
    EXPECT_EQ(EvaluateRules(run, 1), 0);
    // For 2 the item 1 does not match and the large item comes next, ahead of the 2 that would
    // have matched.
    EXPECT_EXIT(EvaluateRules(run, 2), testing::ExitedWithCode(1), "^strtoul: .+\n$");
}

}  // namespace

TEST(OmitListItems, TrimsTheListAndPassesOverEmptyItems) {
    // 15 is the length of `omit_ret_codes ` with its blank, so reading starts at the tab. The
    // quotes come back as blanks, and blanks around inner items stay, because the list is trimmed
    // only as a whole.
    EXPECT_EQ(OmitListItems("omit_ret_codes \t1,,\"2\", x ,", 15), (std::vector<std::string>{"1", " 2 ", " x "}));
    // The position equals the text's length: the rest is empty, which gives no items and no
    // exception.
    EXPECT_TRUE(OmitListItems("omit_ret_codes ", 15).empty());
}

TEST(ReadOmitItem, TellsNumbersFromTextAndOutOfRangeWithoutEndingTheProcess) {
    EXPECT_TRUE(ReadOmitItem("4294967296", 10).outOfRange);
    EXPECT_FALSE(ReadOmitItem("4294967295", 10).outOfRange);
    // -1 is a real value here; only `number` tells it from the -1 of an item that is no number.
    EXPECT_EQ(ReadOmitItem("4294967295", 10).value, -1);
    EXPECT_TRUE(ReadOmitItem("4294967295", 10).number);
    EXPECT_FALSE(ReadOmitItem("1a", 10).number);
    EXPECT_EQ(ReadOmitItem(" 12 ", 10).value, 12);
}
