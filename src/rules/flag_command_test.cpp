/*
 * Runs flag texts through ApplyFlagCommand on RunState objects and compares the filled rule slots,
 * the stored omit list, the result and the printed lines; the two readers below it, ReadKeywords
 * and ReadAgentCommand, are also called directly. PresentSlots turns a rule table into a map, so
 * one comparison covers filled and empty slots alike. The program's global operator new is
 * replaced so that a test can make large allocations fail through failAllocationsFrom. That
 * variable is shared by the whole program, so a test that sets it has to put it back to 0.
 */
#include "rules/flag_command.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <new>
#include <random>

#include "platform/platform.h"
#include "rules/rule_slots.h"
#include "run/codes.h"

// The replacement operators below pair malloc with free; the optimiser cannot
// see that through the standard library's inlined deletes.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

// Allocations of this size or more fail while set, so that a copy of a long
// omit list cannot be made; everything else is served as usual.
std::size_t failAllocationsFrom = 0;

}  // namespace

void* operator new(std::size_t size) {
    if (failAllocationsFrom != 0 && size >= failAllocationsFrom) throw std::bad_alloc();
    // malloc may answer null for a size of 0, which would then end in bad_alloc although memory is
    // left, so 1 byte is requested instead.
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}
// Memory from the operator new above comes from malloc, so both forms of delete have to give it
// back with free.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

using Slots = std::map<int, std::int32_t>;

// Keeps the filled slots alone. A slot that holds 0 still appears in the map, so "abort_ne 0"
// gives {0, 0} and differs from a text without the keyword.
Slots PresentSlots(const RunState& run) {
    Slots present;
    for (int slot = 0; slot < kRuleSlotCount; ++slot) {
        if (run.rules.slots[slot]) present[slot] = *run.rules.slots[slot];
    }
    return present;
}

// The slots are the complete expectation: a slot filled beyond them fails the case just as a
// missing one does, and an empty map demands an untouched table.
struct KeywordCase {
    const char* flagText;
    Slots slots;
};

// The number 7 arrives only where the slot takes a number. Reboot, Delayed and not_omit_flags
// store 1 whatever follows, and omit_ret_codes stores 15, the length of its keyword with the
// trailing blank. Because the search respects case, "reboot_ne 7" leaves the slot of "Reboot"
// empty.
TEST(ApplyFlagCommand, FillsTheSlotOfEachKeyword) {
    const KeywordCase cases[] = {
        {"abort_ne 7", {{0, 7}}},
        {"abort_eq 7", {{1, 7}}},
        {"abort_gt 7", {{2, 7}}},
        {"abort_lt 7", {{3, 7}}},
        {"Reboot", {{4, 1}}},
        {"reboot_ne 7", {{5, 7}}},
        {"reboot_eq 7", {{6, 7}}},
        {"reboot_gt 7", {{7, 7}}},
        {"reboot_lt 7", {{8, 7}}},
        {"Delayed", {{9, 1}}},
        {"delayed_ne 7", {{10, 7}}},
        {"delayed_eq 7", {{11, 7}}},
        {"delayed_gt 7", {{12, 7}}},
        {"delayed_lt 7", {{13, 7}}},
        {"no_downgrade 7", {{14, 7}}},
        {"omit_update_eq 7", {{15, 7}}},
        {"not_supported_SubSys 7", {{16, 7}}},
        {"no_adequate_HW 7", {{17, 7}}},
        {"not_supported_OS 7", {{18, 7}}},
        {"kernel_module_missing 7", {{19, 7}}},
        {"pkg_missing 7", {{20, 7}}},
        {"incorrect_target_system 7", {{21, 7}}},
        {"bitlocker_blocked 7", {{22, 7}}},
        {"txt_blocked 7", {{23, 7}}},
        {"omit_ret_codes 7", {{24, 15}}},
        {"not_omit_flags 7", {{25, 1}}},
    };
    for (const KeywordCase& c : cases) {
        // Slots outlast a command, so each case needs a RunState of its own; a shared one would
        // carry earlier slots into the comparison.
        RunState run;
        EXPECT_EQ(ApplyFlagCommand(run, c.flagText), 0) << c.flagText;
        EXPECT_EQ(PresentSlots(run), c.slots) << c.flagText;
    }
}

// The large numbers follow from the wrap at 2^32: 4294967301 is 2^32 + 5 and reads as 5, and
// -4294967295 becomes 0 - 4294967295, which wraps to 1. In "- 12" the blank behind the sign ends
// the reading before a digit, so the value is 0, yet the slot still counts as filled.
TEST(ApplyFlagCommand, ReadsKeywordsAndNumbersByTheTextRules) {
    const KeywordCase cases[] = {
        // A keyword needs its trailing blank; Reboot and Delayed have none.
        {"abort_ne", {}},
        {"flag x abort_ne", {}},
        {"not_omit_flags", {}},
        {"not_omit_flags ", {{25, 1}}},
        {"noReboot", {{4, 1}}},
        {"reboot", {}},
        {"delayed", {}},
        {"xabort_ne 3", {{0, 3}}},
        {"Abort_ne 3", {}},
        // Only the first occurrence counts.
        {"abort_ne 1 abort_ne 2", {{0, 1}}},
        // The number rule: white space, one sign, digits modulo 2^32.
        {"abort_ne x", {{0, 0}}},
        {"abort_ne ", {{0, 0}}},
        {"abort_gt -1", {{2, -1}}},
        {"abort_ne 5,6", {{0, 5}}},
        {"abort_eq 4294967295", {{1, -1}}},
        {"abort_eq 4294967301", {{1, 5}}},
        {"abort_eq 2147483648", {{1, INT32_MIN}}},
        {"abort_eq 18446744073709551621", {{1, 5}}},
        {"abort_eq  \t\r\n+12", {{1, 12}}},
        {"abort_eq --12", {{1, 0}}},
        {"abort_eq - 12", {{1, 0}}},
        {"abort_eq -4294967295", {{1, 1}}},
        // Several keywords at once.
        {"abort_ne 0 Delayed pkg_missing 12", {{0, 0}, {9, 1}, {20, 12}}},
        {"omit_ret_codes 12,34; abort_eq 5", {{1, 5}, {24, 15}}},
        {"abort_eq 5; omit_ret_codes 1", {{1, 5}, {24, 15}}},
        {"Reboot reboot_eq 3 Delayed delayed_lt 4", {{4, 1}, {6, 3}, {9, 1}, {13, 4}}},
        // Words that are no keyword change nothing.
        {"", {}},
        {"nothing to see", {}},
    };
    for (const KeywordCase& c : cases) {
        RunState run;
        EXPECT_EQ(ApplyFlagCommand(run, c.flagText), 0) << c.flagText;
        EXPECT_EQ(PresentSlots(run), c.slots) << c.flagText;
    }
}

// ApplyKeywords writes just the slots found in the current text. The second command therefore
// turns 5 into 7 and leaves the 1 of Reboot alone, and the third changes nothing.
TEST(ApplyFlagCommand, LaterFlagCommandsOverwriteAndNeverRemove) {
    RunState run;
    ApplyFlagCommand(run, "abort_ne 5 Reboot");
    ApplyFlagCommand(run, "abort_ne 7");
    ApplyFlagCommand(run, "no keyword here");
    EXPECT_EQ(PresentSlots(run), (Slots{{0, 7}, {4, 1}}));
}

// The semicolon bounds the omit list only; keywords behind it are still found. The blank before it
// stays part of the stored text.
TEST(ApplyFlagCommand, StoresTheOmitListCutAtItsSemicolonAndReplacesItWhole) {
    RunState run;
    ApplyFlagCommand(run, "abort_ne 0 omit_ret_codes 12,34, 56 ; abort_eq 5");
    ASSERT_TRUE(run.omitCodesText.has_value());
    EXPECT_EQ(*run.omitCodesText, "omit_ret_codes 12,34, 56 ");
    ApplyFlagCommand(run, "omit_ret_codes 1");
    EXPECT_EQ(*run.omitCodesText, "omit_ret_codes 1");
    ApplyFlagCommand(run, "omit_ret_codes 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16");
    EXPECT_EQ(*run.omitCodesText, "omit_ret_codes 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16");
    ApplyFlagCommand(run, "x omit_ret_codes ;2");
    EXPECT_EQ(*run.omitCodesText, "omit_ret_codes ");
    // The stored text begins at the keyword, not at the start of the flag text, so the slot stays
    // 15 even with "x " in front.
    EXPECT_EQ(run.rules.slots[kOmitListSlot], 15);
}

TEST(ApplyFlagCommand, KeepsThePreviousOmitListWhenNoCopyCanBeMade) {
    RunState run;
    ApplyFlagCommand(run, "omit_ret_codes 12");
    // Without this the omit slot filled by the first command would remain and show up in the last
    // comparison. The stored list text has to survive it.
    run.rules.Clear();
    const std::string longList = "omit_ret_codes " + std::string(1 << 20, '7') + " abort_ne 3";
    // The limit is 524288 bytes and the list holds 1048576 digits, so its copy fails while small
    // allocations still succeed. The long text has to be built before the limit is set.
    failAllocationsFrom = 1 << 19;
    EXPECT_EQ(ApplyFlagCommand(run, longList), 0);
    // Lifted before the checks, since the limit would otherwise stay in force for everything that
    // runs afterwards.
    failAllocationsFrom = 0;
    EXPECT_EQ(*run.omitCodesText, "omit_ret_codes 12");
    // The slot was emptied before the walk and the new list was not stored;
    // the other keywords of the text still count.
    EXPECT_EQ(PresentSlots(run), (Slots{{0, 3}}));
}

// An agent word at the start decides alone: ApplyFlagCommand returns before it reads keywords, so
// the "abort_ne 5" behind it must leave the table empty.
TEST(ApplyFlagCommand, AgentCommandsGoToTheServiceAndDefineNoRule) {
    // No agent service exists here: the host layer without OSTMERROW_SERVICES,
    // or a Windows machine without it.
    platform::PutEnvironmentEntry("OSTMERROW_SERVICES=");
    const struct {
        const char* flagText;
        std::int32_t result;
    } cases[] = {
        {"StopAgent abort_ne 5", 1060},
        {"StopAgentNow", 1060},
        {"StartAgent2 Reboot", 1060},
        {"CopyAgent no-such-agent-file.exe abort_ne 5", 2},
        {"CopyAgentXno-such-agent-file.exe", 2},
        {"CopyAgent", 2},
    };
    for (const auto& c : cases) {
        RunState run;
        EXPECT_EQ(ApplyFlagCommand(run, c.flagText), c.result) << c.flagText;
        EXPECT_TRUE(PresentSlots(run).empty()) << c.flagText;
        // The same text on the same run now has to give the one autonomic failure code in place of
        // the specific result.
        run.autonomic = true;
        EXPECT_EQ(ApplyFlagCommand(run, c.flagText), CodeAutonomicFailure) << c.flagText;
    }
}

// The Delayed line is printed in either case and tells by its wording whether the keyword was
// found.
TEST(ApplyFlagCommand, PrintsTheCommandAndTheDelayedLineUnderVerbose) {
    const struct {
        const char* flagText;
        const char* output;
    } cases[] = {
        {"abort_ne 0 Delayed", "Command = \"abort_ne 0 Delayed\" ....\n... Delayed erkannt\n"},
        {"abort_ne 0", "Command = \"abort_ne 0\" ....\nDelayed nicht erkannt\n"},
    };
    for (const auto& c : cases) {
        RunState run;
        run.verbose = true;
        testing::internal::CaptureStdout();
        ApplyFlagCommand(run, c.flagText);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
        // The second pass repeats the command with verbose off and expects no output at all. Each
        // capture has to start before the call it observes.
        run.verbose = false;
        testing::internal::CaptureStdout();
        ApplyFlagCommand(run, c.flagText);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }
}

TEST(ApplyFlagCommand, TakesFlagTextsOfAnyLengthAndContent) {
    // The fixed seed yields the same texts on every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (std::size_t length : {1u, 9u, 10u, 15u, 511u, 512u, 70000u}) {
        std::string text(length, ' ');
        // Yields the byte values 1 to 255, leaving out the zero byte.
        for (char& c : text) c = static_cast<char>(1 + random() % 255);
        RunState run;
        EXPECT_EQ(ApplyFlagCommand(run, text + " omit_ret_codes " + text + " abort_eq " + text), 0);
        // Only presence is checked, because the number read depends on the random text. A
        // semicolon in that text may shorten the omit list but cannot hide the later keyword.
        EXPECT_TRUE(run.rules.slots[SlotOf("abort_eq ")].has_value());
        EXPECT_TRUE(run.omitCodesText.has_value());
    }
}

}  // namespace

TEST(ReadKeywords, ReportsWhereEachKeywordStandsAndHowItsNumberRead) {
    const KeywordsFound found = ReadKeywords("abort_ne x reboot_eq 99999999999 Delayed abort_ne 3 omit_ret_codes 1;2");
    ASSERT_TRUE(found.slots[SlotOf("abort_ne ")]);
    EXPECT_EQ(found.slots[SlotOf("abort_ne ")]->position, 0u);  // the first occurrence counts
    EXPECT_EQ(found.slots[SlotOf("abort_ne ")]->numberFrom, 9u);
    // "x" is no digit, so nothing is converted and the whole rest of the text counts as left,
    // later keywords included.
    EXPECT_EQ(found.slots[SlotOf("abort_ne ")]->number.left,
              std::string("x reboot_eq 99999999999 Delayed abort_ne 3 omit_ret_codes 1;2").size());
    ASSERT_TRUE(found.slots[SlotOf("reboot_eq ")]);
    // 99999999999 is above 4294967295. The flag reports this, while the value itself would still
    // be the wrapped 1215752191.
    EXPECT_TRUE(found.slots[SlotOf("reboot_eq ")]->number.outOfRange);
    ASSERT_TRUE(found.slots[kDelayedSlot]);
    EXPECT_EQ(found.slots[kDelayedSlot]->value, 1);
    ASSERT_TRUE(found.omitList);
    EXPECT_EQ(*found.omitList, "omit_ret_codes 1");
    EXPECT_FALSE(found.slots[SlotOf("abort_eq ")]);
}

// The word must stand at the very start but need not end there: "StopAgentNow" matches, while a
// leading blank prevents it.
TEST(ReadAgentCommand, IsAPrefixTestOfTheFlagText) {
    EXPECT_EQ(ReadAgentCommand("StopAgentNow"), AgentCommand::Stop);
    EXPECT_EQ(ReadAgentCommand("StartAgent abort_ne 0"), AgentCommand::Start);
    EXPECT_EQ(ReadAgentCommand("CopyAgent x.exe"), AgentCommand::Copy);
    EXPECT_EQ(ReadAgentCommand(" StopAgent"), AgentCommand::None);
    // The name starts at position 10: nine characters of command word and one separator.
    // "CopyAgent" alone is shorter than that and gives an empty name.
    EXPECT_EQ(CopyAgentFileName("CopyAgent x.exe"), "x.exe");
    EXPECT_EQ(CopyAgentFileName("CopyAgent"), "");
}
