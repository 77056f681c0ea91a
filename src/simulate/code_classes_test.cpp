/*
 * Checks the classes of return codes in two ways. WithRules builds a run from flag texts,
 * CodeClassesOf sorts the codes, and Shown turns the classes into text that is compared whole, so
 * order, ranges, representative and action all count. ExpectAPartitionTheRulesTreatAlike instead
 * asks the rule evaluation about sample codes of each range, which also works for rule sets whose
 * classes are not written out.
 */
#include "simulate/code_classes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "platform/command_interpreter.h"
#include "platform/platform.h"
#include "rules/evaluate.h"
#include "rules/flag_command.h"

namespace {

constexpr std::uint32_t kMax = 0xFFFFFFFF;
// Taken from the interpreter of the system the test runs on, so expectations are written relative
// to it and not as a fixed number.
const std::uint32_t kNotFound = static_cast<std::uint32_t>(platform::InterpreterOfThisSystem().notFoundAnswer);

// Applies the texts in order to one fresh run; a single text may hold several commands, as in
// "abort_eq 5 abort_gt 5".
RunState WithRules(const std::vector<const char*>& flagTexts) {
    RunState run;
    for (const char* text : flagTexts) ApplyFlagCommand(run, text);
    return run;
}

// "[0,0] [1641,1641]: go on / ..." for a readable comparison.
std::string Shown(const std::vector<CodeClass>& classes) {
    std::ostringstream shown;
    for (const CodeClass& codeClass : classes) {
        for (const CodeRange& range : codeClass.ranges) shown << '[' << range.low << ',' << range.high << "] ";
        shown << "rep " << codeClass.representative << ": " << ClassAction(codeClass.outcome) << '\n';
    }
    return shown.str();
}

// Each code in exactly one class, and the rules give each range the outcome
// of its class, at both ends of the range and inside it.
void ExpectAPartitionTheRulesTreatAlike(const RunState& run, const std::vector<CodeClass>& classes) {
    // Collects the ranges of all classes, because one class may hold ranges that lie far apart and
    // only the whole set can cover every code.
    std::vector<CodeRange> ranges;
    for (const CodeClass& codeClass : classes) {
        for (const CodeRange& range : codeClass.ranges) {
            ranges.push_back(range);
            // The middle is taken from the distance, since low + high could overflow 32 bits: for
            // 1 to 4294967295 it is 2147483648. A range of one code asks about that code three
            // times.
            for (const std::uint32_t code : {range.low, range.high, range.low + (range.high - range.low) / 2}) {
                const RuleOutcome rules = RuleOutcomeFor(run, static_cast<std::int32_t>(code));
                EXPECT_EQ(rules.omitItemOutOfRange.has_value(), codeClass.outcome.endsAtOnce) << code;
                // When the run ends at once, the class keeps the verdict only if it is a restart,
                // so the two verdicts need not agree.
                if (!codeClass.outcome.endsAtOnce) {
                    EXPECT_EQ(rules.verdict, codeClass.outcome.verdict) << code;
                }
            }
        }
    }
    // Classes are ordered by their lowest code, but their ranges interleave: with abort_eq 5 the
    // first class holds 0 to 4 and 6 onwards, the second 5. Neighbours can be compared only after
    // sorting.
    std::sort(ranges.begin(), ranges.end(), [](const CodeRange& a, const CodeRange& b) { return a.low < b.low; });
    ASSERT_FALSE(ranges.empty());
    EXPECT_EQ(ranges.front().low, 0u);
    EXPECT_EQ(ranges.back().high, kMax);
    // Each range must begin right behind the one before it; together with the checks of both ends,
    // this leaves no code out.
    for (std::size_t i = 1; i < ranges.size(); ++i) EXPECT_EQ(ranges[i].low, ranges[i - 1].high + 1) << i;
}

TEST(CodeClasses, EachComparisonCutsWhereItsAnswerChanges) {
    // Each expected text has one line per class. With abort_ne 0, codes from 1 up abort and are
    // represented by 1602, a named code, not by their lowest code. Where no named code falls in
    // the class, as for 5 alone, the lowest code stands for it.
    const struct {
        const char* name;
        std::vector<const char*> rules;
        std::string classes;
    } cases[] = {
        {"no rules", {}, "[0,4294967295] rep 0: go on\n"},
        {"abort_ne", {"abort_ne 0"}, "[0,0] rep 0: go on\n[1,4294967295] rep 1602: abort\n"},
        {"abort_eq", {"abort_eq 5"}, "[0,4] [6,4294967295] rep 0: go on\n[5,5] rep 5: abort\n"},
        {"abort_gt", {"abort_gt 10"}, "[0,10] rep 0: go on\n[11,4294967295] rep 1602: abort\n"},
        {"abort_gt at the top never fires", {"abort_gt -1"}, "[0,4294967295] rep 0: go on\n"},
        {"abort_gt below the top",
         {"abort_gt 4294967294"},
         "[0,4294967294] rep 0: go on\n[4294967295,4294967295] rep 4294967295: abort\n"},
        {"abort_lt", {"abort_lt 10"}, "[0,9] rep 0: abort\n[10,4294967295] rep 1602: go on\n"},
        {"abort_lt 0 never fires", {"abort_lt 0"}, "[0,4294967295] rep 0: go on\n"},
        {"abort_lt -1 is unsigned",
         {"abort_lt -1"},
         "[0,4294967294] rep 0: abort\n[4294967295,4294967295] rep 4294967295: go on\n"},
        {"ranges that meet are one", {"abort_eq 5 abort_gt 5"}, "[0,4] rep 0: go on\n[5,4294967295] rep 1602: abort\n"},
        {"omit items",
         {"abort_ne 0 omit_ret_codes 3010,1641"},
         "[0,0] [1641,1641] [3010,3010] rep 0: go on\n[1,1640] [1642,3009] [3011,4294967295] rep 1602: abort\n"},
        {"later on 3010, now on 1641, abort otherwise",
         {"delayed_eq 3010 reboot_eq 1641 abort_ne 0 omit_ret_codes 3010,1641"},
         "[0,0] rep 0: go on\n[1,1640] [1642,3009] [3011,4294967295] rep 1602: abort\n"
         "[1641,1641] rep 1641: restart now\n[3010,3010] rep 3010: go on, restart pending\n"},
        {"an omit item out of range ends the run unless an item before it matches",
         {"abort_ne 0 omit_ret_codes 5,99999999999,7"},
         "[0,4] [6,4294967295] rep 0: ends at once (an omit item out of range)\n[5,5] rep 5: go on\n"},
        {"a special outcome",
         {"not_supported_OS 7 abort_ne 0"},
         "[0,0] rep 0: go on\n[1,6] [8,4294967295] rep 1602: abort\n[7,7] rep 7: go on, special outcome "
         "not_supported_OS\n"},
        {"no adequate hardware",
         {"no_adequate_HW 7 abort_ne 0"},
         "[0,0] rep 0: go on\n[1,6] [8,4294967295] rep 1602: abort\n"
         "[7,7] rep 7: stop: no adequate hardware, notes no_adequate_HW\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RunState run = WithRules(c.rules);
        const std::vector<CodeClass> classes = CodeClassesOf(run, {});
        EXPECT_EQ(Shown(classes), c.classes);
        // Holds the same classes against the evaluation itself, so the result does not rest on the
        // written texts alone.
        ExpectAPartitionTheRulesTreatAlike(run, classes);
    }
}

// What the steps before set stays set: a class that would only set it again
// does what its neighbours do.
TEST(CodeClasses, AFlagSetBeforeIsNoOutcomeOfItsOwn) {
    RunState run = WithRules({"delayed_eq 3010 abort_ne 0 omit_ret_codes 3010"});
    // Code 0 goes on, 3010 goes on with a restart pending, and the rest abort.
    EXPECT_EQ(CodeClassesOf(run, {}).size(), 3u);
    // With the restart pending already, 3010 sets nothing new and falls into the class of 0, which
    // leaves two classes.
    run.delayedReboot = true;
    EXPECT_EQ(Shown(CodeClassesOf(run, {})),
              "[0,0] [3010,3010] rep 0: go on\n[1,3009] [3011,4294967295] rep 1602: abort\n");
    // A special outcome set earlier turns every abort into going on.
    run.notSupportedOs = true;
    EXPECT_EQ(Shown(CodeClassesOf(run, {})), "[0,4294967295] rep 0: go on\n");
}

// The codes the command step looks up are classes of their own when asked,
// whatever the rules do with them; the rest of their range stays one class.
TEST(CodeClasses, CodesKeptApartAreClassesOfTheirOwn) {
    const RunState run = WithRules({"abort_ne 0"});
    // Without the codes kept apart there would be two classes, 0 and the rest; 1 and the not-found
    // answer add one each, though both abort like their neighbours.
    const std::vector<CodeClass> classes = CodeClassesOf(run, {1, kNotFound});
    ASSERT_EQ(classes.size(), 4u) << Shown(classes);
    EXPECT_EQ(classes[0].ranges, (std::vector<CodeRange>{{0, 0}}));
    EXPECT_EQ(classes[1].ranges, (std::vector<CodeRange>{{1, 1}}));
    EXPECT_EQ(classes[1].representative, 1u);
    // The not-found answer splits this class into two ranges that do not meet, so they stay
    // separate entries. This needs an answer above 2 and below the highest code.
    EXPECT_EQ(classes[2].ranges, (std::vector<CodeRange>{{2, kNotFound - 1}, {kNotFound + 1, kMax}}));
    EXPECT_EQ(classes[2].representative, 1602u);
    EXPECT_EQ(classes[3].ranges, (std::vector<CodeRange>{{kNotFound, kNotFound}}));
    // Keeping a code apart changes only its class, not its outcome.
    EXPECT_EQ(ClassAction(classes[3].outcome), "abort");
    ExpectAPartitionTheRulesTreatAlike(run, classes);
}

// Every comparison at once, every slot present: the classes still cover each
// code once, and each range is treated as its class.
TEST(CodeClasses, ManyRulesStillPartitionEveryCode) {
    // The numbers include the edges: reboot_gt 4294967294 fires for the highest code alone,
    // reboot_lt 1 for 0 alone, and the omit item -2 is 4294967294 when compared unsigned.
    const RunState run =
        WithRules({"abort_ne 7 abort_eq 8 abort_gt 4000000000 abort_lt 3 reboot_ne 9 reboot_eq 10 "
                   "reboot_gt 4294967294 reboot_lt 1 delayed_ne 11 delayed_eq 12 delayed_gt 100 "
                   "delayed_lt 2 no_downgrade 13 omit_update_eq 14 not_supported_SubSys 15 "
                   "no_adequate_HW 16 not_supported_OS 17 kernel_module_missing 18 pkg_missing 19 "
                   "incorrect_target_system 20 bitlocker_blocked 21 txt_blocked 22 not_omit_flags "
                   "omit_ret_codes 23,-2,abc"});
    // No text is expected here; the check relies on the evaluation at the ends and middle of each
    // range, with codes kept apart as well.
    ExpectAPartitionTheRulesTreatAlike(run, CodeClassesOf(run, {1, kNotFound}));
}

}  // namespace
