/*
 * Sorts all return codes into classes by what the rules of a run do with them. RangeStarts
 * collects the codes where an outcome may change; CodeClassesOf walks the ranges between them in
 * ascending order, asks OutcomeOfCode about the lowest code of each and joins the range to a class
 * with an equal outcome. A cut too many does no harm, because ranges that behave alike are joined
 * again, but a missing cut would give codes the outcome of their neighbours. The run is only read,
 * so its flags so far are part of the question.
 */
#include "simulate/code_classes.h"

#include <algorithm>
#include <set>

#include "platform/command_interpreter.h"
#include "platform/platform.h"
#include "rules/evaluate.h"
#include "rules/rule_slots.h"
#include "simulate/named_codes.h"

namespace {

// One more than this wraps to 0, so a cut behind a number is left out when the number is this one.
constexpr std::uint32_t kHighestCode = 0xFFFFFFFF;

// The codes the runner gives a meaning of its own: 1 (which it may look up,
// and which not_omit_flags compares with), the interpreter's not-found
// answer, the lookup's 666 and a failed start.
std::vector<std::uint32_t> RunnersOwnCodes() {
    return {1, static_cast<std::uint32_t>(platform::InterpreterOfThisSystem().notFoundAnswer),
            static_cast<std::uint32_t>(CodeCommandNotFound), kHighestCode};
}

// A code alone in its range: a range starts at it and behind it.
void CutAround(std::uint32_t code, std::set<std::uint32_t>* starts) {
    // Code 5 gives the starts 5 and 6: one range ends at 4, 5 stands alone, and the next begins at
    // 6.
    starts->insert(code);
    if (code != kHighestCode) starts->insert(code + 1);
}

// Where the ranges start: 0, and wherever a rule's comparison or an omit
// item may change its answer.
std::set<std::uint32_t> RangeStarts(const RunState& run, const std::vector<std::uint32_t>& keptApart) {
    std::set<std::uint32_t> starts = {0};
    for (int slot = 0; slot < kRuleSlotCount; ++slot) {
        const std::optional<std::int32_t>& value = run.rules.slots[slot];
        if (!value) continue;
        // A stored -1 becomes 4294967295 here, the same unsigned order in which the ranges are
        // walked.
        const auto number = static_cast<std::uint32_t>(*value);
        switch (kRuleSlots[slot].fires) {
        case SlotFires::Always: break;
        case SlotFires::Differs:
        case SlotFires::Equals: CutAround(number, &starts); break;
        case SlotFires::Greater:
            if (number != kHighestCode) starts.insert(number + 1);
            break;
        case SlotFires::Less: starts.insert(number); break;
        case SlotFires::InOmitList:
            // The items as the evaluation reads them: none behind one out of range.
            for (const std::string& item : StoredOmitListItems(run.omitCodesText, *value)) {
                const OmitItem read = ReadOmitItem(item, 10);
                // Leaves only the loop over the items. Later items cannot matter: a code that
                // matched none before this one ends the run here.
                if (read.outOfRange) break;
                CutAround(static_cast<std::uint32_t>(read.value), &starts);
            }
            break;
        }
    }
    // These cuts need not show in the result: without rules, the pieces join again into one range
    // from 0 to 4294967295.
    for (const std::uint32_t code : RunnersOwnCodes()) CutAround(code, &starts);
    for (const std::uint32_t code : keptApart) CutAround(code, &starts);
    return starts;
}

// The first slot that sets the flag: its bit in ClassOutcome::flagsSet.
int FlagBit(bool RunState::*flag) {
    // Several slots may set the same flag. Giving them all the first slot's bit keeps outcomes
    // equal when different rules set the same flag.
    for (int slot = 0; slot < kRuleSlotCount; ++slot) {
        if (kRuleSlots[slot].flag == flag) return slot;
    }
    return 0;
}

bool IsRestart(std::int32_t verdict) { return verdict == VerdictRestarting || verdict == VerdictRestartSuppressed; }

bool Contains(const CodeClass& codeClass, std::uint32_t code) {
    for (const CodeRange& range : codeClass.ranges) {
        if (range.low <= code && code <= range.high) return true;
    }
    return false;
}

std::uint32_t Representative(const CodeClass& codeClass) {
    for (const NamedCode& named : NamedCodes()) {
        if (Contains(codeClass, named.code)) return named.code;
    }
    // Needs at least one range. The ranges are ascending, so the first one holds the lowest code.
    return codeClass.ranges.front().low;
}

// A range joins its class, as one with the class's last range where they meet.
void Join(CodeClass* codeClass, const CodeRange& range) {
    // Ranges must arrive in ascending order. The sum wraps only behind the highest code, and no
    // range follows that one.
    if (!codeClass->ranges.empty() && codeClass->ranges.back().high + 1 == range.low) {
        codeClass->ranges.back().high = range.high;
    } else {
        codeClass->ranges.push_back(range);
    }
}

}  // namespace

ClassOutcome OutcomeOfCode(const RunState& run, std::uint32_t code) {
    const RuleOutcome rules = RuleOutcomeFor(run, static_cast<std::int32_t>(code));
    ClassOutcome outcome;
    outcome.endsAtOnce = rules.omitItemOutOfRange.has_value();
    if (outcome.endsAtOnce) {
        // The run ends there: of what came before, only a restart started counts.
        if (IsRestart(rules.verdict)) outcome.verdict = rules.verdict;
        return outcome;
    }
    outcome.verdict = rules.verdict;
    for (int slot = 0; slot < kRuleSlotCount; ++slot) {
        const RuleSlot& rule = kRuleSlots[slot];
        // A flag that is set already does not count, so a code that would only set it again can
        // share a class with codes that leave it alone.
        if (rules.fires.test(static_cast<std::size_t>(slot)) && rule.action == SlotAction::SetFlag &&
            !(run.*rule.flag)) {
            // The bit is a slot index, so the slot count must not exceed the 32 bits of the mask.
            outcome.flagsSet |= 1u << FlagBit(rule.flag);
        }
    }
    return outcome;
}

std::vector<CodeClass> CodeClassesOf(const RunState& run, const std::vector<std::uint32_t>& keptApart) {
    const std::set<std::uint32_t> starts = RangeStarts(run, keptApart);
    std::vector<CodeClass> classes;
    std::vector<bool> classApart;
    for (auto start = starts.begin(); start != starts.end(); ++start) {
        const auto next = std::next(start);
        const CodeRange range = {*start, next == starts.end() ? kHighestCode : *next - 1};
        // The lowest code can speak for the whole range because every place where the answer may
        // change starts a new one.
        const ClassOutcome outcome = OutcomeOfCode(run, range.low);
        const bool apart =
            range.low == range.high && std::find(keptApart.begin(), keptApart.end(), range.low) != keptApart.end();
        // A code kept apart runs past all classes and opens its own; classApart stops later ranges
        // from joining that one. Other ranges join the first class with an equal outcome.
        std::size_t alike = 0;
        while (alike < classes.size() && (apart || classApart[alike] || !(classes[alike].outcome == outcome))) ++alike;
        if (alike == classes.size()) {
            classes.emplace_back();
            classes.back().outcome = outcome;
            classApart.push_back(apart);
        }
        Join(&classes[alike], range);
    }
    // Waits until all ranges are joined, since the preferred named code may lie in a later range
    // of the class.
    for (CodeClass& codeClass : classes) codeClass.representative = Representative(codeClass);
    return classes;
}

std::string ClassAction(const ClassOutcome& outcome) {
    if (outcome.endsAtOnce) {
        return IsRestart(outcome.verdict) ? "restart now, ends at once (an omit item out of range)"
                                          : "ends at once (an omit item out of range)";
    }
    std::string action;
    switch (outcome.verdict) {
    case VerdictContinue: action = "go on"; break;
    case VerdictAbort: action = "abort"; break;
    case VerdictRestarting:
    case VerdictRestartSuppressed: action = "restart now"; break;
    case VerdictNoAdequateHw: action = "stop: no adequate hardware"; break;
    default: action = "verdict " + std::to_string(outcome.verdict); break;
    }
    for (int slot = 0; slot < kRuleSlotCount; ++slot) {
        if ((outcome.flagsSet & (1u << slot)) == 0) continue;
        const RuleSlot& rule = kRuleSlots[slot];
        // The pending restart gets its own words because the bit tells only the first slot for the
        // flag, not which comparison fired.
        if (rule.flag == &RunState::delayedReboot) {
            action += ", restart pending";
            continue;
        }
        std::string keyword = rule.keyword;
        if (!keyword.empty() && keyword.back() == ' ') keyword.pop_back();
        action += (IsSpecialOutcome(rule.flag) ? ", special outcome " : ", notes ") + keyword;
    }
    return action;
}
