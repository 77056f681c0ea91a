/*
 * Turns a step's return code into a verdict by walking the rule slots in order. RuleOutcomeFor
 * works out which slots fire and what they add up to without changing the run, and EvaluateRules
 * walks the slots again to act on that outcome: it starts a restart, sets flags or ends the run.
 * Flags set on the run stay for later steps, so the verdict depends on the codes that came before
 * as well.
 */
#include "rules/evaluate.h"

#include <cerrno>
#include <cstring>

#include "platform/platform.h"
#include "rules/number_text.h"
#include "rules/rule_slots.h"
#include "run/codes.h"
#include "run/journal.h"
#include "run/run_log.h"
#include "run/text.h"
#include "sysactions/restart.h"

namespace {

[[noreturn]] void EndOnRangeError(const RunState& run) {
    FlushJournal(run);
    platform::WriteError(std::string("strtoul: ") + std::strerror(ERANGE) + "\n");
    throw RunEndsAtOnce{};
}

// The restart is started at once, unless -n or the autonomic style leaves it
// to the caller. The journal goes to the disk first so that it survives.
void StartRestart(const RunState& run) {
    if (run.noReboot || run.autonomic) return;
    FlushJournal(run);
    RestartSystem();
}

// Both restart verdicts become one code. The numbers overlap between the styles: 2 is an abort in
// the plain style and a restart here, so a verdict must not be mapped twice.
std::int32_t AutonomicForm(std::int32_t verdict) {
    switch (verdict) {
    case VerdictAbort: return AutonomicAbort;
    case VerdictRestarting:
    case VerdictRestartSuppressed: return AutonomicRestart;
    default: return verdict;
    }
}

}  // namespace

// Equality takes the numbers as they are, order takes them as unsigned: a code of -1 counts as
// 4294967295, so it is greater than 5 and not less than 5.
bool ComparisonFires(SlotFires fires, std::int32_t value, std::int32_t returnCode) {
    const auto unsignedCode = static_cast<std::uint32_t>(returnCode);
    const auto unsignedValue = static_cast<std::uint32_t>(value);
    switch (fires) {
    case SlotFires::Always: return true;
    case SlotFires::Differs: return returnCode != value;
    case SlotFires::Equals: return returnCode == value;
    case SlotFires::Greater: return unsignedCode > unsignedValue;
    case SlotFires::Less: return unsignedCode < unsignedValue;
    case SlotFires::InOmitList: break;
    }
    return false;
}

std::vector<std::string> OmitListItems(const std::string& listText, std::size_t position) {
    const std::string list = TrimText(listText.substr(position));
    std::vector<std::string> items;
    std::size_t item = 0;
    while (item <= list.size()) {
        std::size_t comma = list.find(',', item);
        if (comma == std::string::npos) comma = list.size();
        // Only pieces of no length are dropped: `3,   ,4` keeps its blank middle piece, which
        // later reads as -1.
        if (comma > item) items.push_back(list.substr(item, comma - item));
        item = comma + 1;
    }
    return items;
}

std::vector<std::string> StoredOmitListItems(const std::optional<std::string>& omitCodesText, std::int32_t position) {
    if (!omitCodesText || position < 0 || static_cast<std::size_t>(position) > omitCodesText->size()) return {};
    return OmitListItems(*omitCodesText, static_cast<std::size_t>(position));
}

OmitItem ReadOmitItem(const std::string& item, int base) {
    OmitItem read;
    std::size_t end = item.size();
    while (end > 0 && (item[end - 1] == ' ' || item[end - 1] == '\n')) --end;
    if (end == 0) return read;
    // The skip below needs no bound: a character that is not a blank stands before `end`, or the
    // function would have returned.
    std::size_t first = 0;
    while (item[first] == ' ') ++first;
    const bool negative = item[first] == '-';
    const NumberText number = ReadNumberText(item, negative ? first + 1 : 0, end, base);
    read.outOfRange = number.outOfRange;
    if (number.outOfRange || number.left > 0) return read;
    read.number = true;
    // The sign is applied in unsigned arithmetic, where wrapping is defined: 4294967295 becomes -1
    // and -4294967295 becomes 1.
    read.value = static_cast<std::int32_t>(negative ? 0u - number.value : number.value);
    return read;
}

std::int32_t ParseListNumber(const RunState& run, const std::string& item, int base) {
    const OmitItem read = ReadOmitItem(item, base);
    if (read.outOfRange) EndOnRangeError(run);
    return read.value;
}

OmitListReading ReadOmitListFor(const RunState& run, std::int32_t position, std::int32_t returnCode) {
    OmitListReading reading;
    for (const std::string& item : StoredOmitListItems(run.omitCodesText, position)) {
        const OmitItem read = ReadOmitItem(item, 10);
        if (read.outOfRange) {
            reading.itemOutOfRange = item;
            return reading;
        }
        // `number` is not asked, so an item such as `abc` reads as -1 and matches a return code of
        // -1.
        if (read.value == returnCode) {
            reading.holds = true;
            return reading;
        }
    }
    return reading;
}

RuleOutcome RuleOutcomeFor(const RunState& run, std::int32_t returnCode) {
    RuleOutcome outcome;
    // Once a restart has been started (or suppressed), nothing later in this
    // evaluation lets the walk go on: the next command would run while the
    // machine goes down, and its record would never run again after the boot.
    std::int32_t leastVerdict = VerdictContinue;
    // Local copies start from the flags of earlier steps and take in those that fire now, so a
    // flag counts for this step's verdict while `run` stays untouched.
    bool specialOutcome = AnySpecialOutcome(run);
    bool noAdequateHw = run.noAdequateHw;
    bool notOmitFlags = run.notOmitFlags;
    for (int slot = 0; slot < kRuleSlotCount; ++slot) {
        const std::optional<std::int32_t>& value = run.rules.slots[slot];
        const RuleSlot& rule = kRuleSlots[slot];
        if (!value) continue;
        if (rule.fires == SlotFires::InOmitList) {
            const OmitListReading reading = ReadOmitListFor(run, *value, returnCode);
            if (reading.itemOutOfRange) {
                outcome.omitItemOutOfRange = reading.itemOutOfRange;
                return outcome;
            }
            if (!reading.holds) continue;
        } else if (!ComparisonFires(rule.fires, *value, returnCode)) {
            continue;
        }
        outcome.fires.set(static_cast<std::size_t>(slot));
        switch (rule.action) {
        case SlotAction::Abort: outcome.verdict = VerdictAbort; break;
        case SlotAction::Restart:
            outcome.verdict = leastVerdict = run.noReboot ? VerdictRestartSuppressed : VerdictRestarting;
            break;
        // An omit takes back an abort but not a restart: with abort_ne 0 and omit_update_eq 5 a
        // code of 5 gives 0, with Reboot in place of the abort it stays 6 under -n.
        case SlotAction::Omit: outcome.verdict = leastVerdict; break;
        case SlotAction::SetFlag:
            specialOutcome = specialOutcome || IsSpecialOutcome(rule.flag);
            noAdequateHw = noAdequateHw || rule.flag == &RunState::noAdequateHw;
            notOmitFlags = notOmitFlags || rule.flag == &RunState::notOmitFlags;
            break;
        }
    }
    // Flags only alter a verdict that is already set: no_adequate_HW 7 alone gives 0 for 7, and
    // with abort_ne 0 it gives 16. A special outcome is tested first and so wins over the 16.
    if (outcome.verdict != VerdictContinue && !notOmitFlags) {
        if (specialOutcome) outcome.verdict = leastVerdict;
        else if (noAdequateHw) outcome.verdict = VerdictNoAdequateHw;
    }
    return outcome;
}

std::int32_t EvaluateRules(RunState& run, std::int32_t returnCode) {
    const RuleOutcome outcome = RuleOutcomeFor(run, returnCode);
    // The actions in slot order: a restart is started before a later slot
    // is looked at, and an omit item out of range ends the run where the
    // omit slot stands.
    for (int slot = 0; slot < kRuleSlotCount; ++slot) {
        // Called for its throw, not its value: the item is read again and goes out of range again.
        // No slot from here on has its bit in `fires`.
        if (slot == kOmitListSlot && outcome.omitItemOutOfRange) ParseListNumber(run, *outcome.omitItemOutOfRange, 10);
        if (!outcome.fires.test(static_cast<std::size_t>(slot))) continue;
        const RuleSlot& rule = kRuleSlots[slot];
        if (rule.action == SlotAction::Restart) StartRestart(run);
        if (rule.action != SlotAction::SetFlag) continue;
        if (slot == kDelayedSlot) ConsoleLine(run, "check delayed reboot flag found\n");
        run.*rule.flag = true;
    }
    return run.autonomic ? AutonomicForm(outcome.verdict) : outcome.verdict;
}
