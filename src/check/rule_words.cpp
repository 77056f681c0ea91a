/*
 * Puts a rule table into words for the plan. DescribeRules walks the slots in order and joins the
 * present ones; the omit list slot is worded from its stored text, the others from their action,
 * their condition and the value held in the slot.
 */
#include "check/rule_words.h"

#include <cstdint>

#include "rules/evaluate.h"
#include "rules/rule_slots.h"
#include "run/text.h"

namespace {

// The omit list slot must be filled, since its value is read without a check.
std::string OmitListWords(const RuleTable& rules, const std::optional<std::string>& omitCodesText) {
    std::string codes;
    std::size_t count = 0;
    for (const std::string& item : StoredOmitListItems(omitCodesText, *rules.slots[kOmitListSlot])) {
        const OmitItem read = ReadOmitItem(item, 10);
        if (!codes.empty()) codes += ", ";
        // Such an item has no code to show, so its text stands instead: "(4294967296 ends the
        // run)".
        if (read.outOfRange) {
            codes += "(" + TrimText(item) + " ends the run)";
        } else {
            codes += std::to_string(read.value);
            // Text that is no number is shown behind the value it is read as: "x" gives "-1 (x)".
            if (!read.number) codes += " (" + TrimText(item) + ")";
        }
        ++count;
    }
    if (count == 0) return "no code is ignored by the empty omit list";
    return (count == 1 ? "code " + codes + " is" : "codes " + codes + " are") + " ignored";
}

std::string Condition(SlotFires fires, std::int32_t value) {
    switch (fires) {
    case SlotFires::Always: return "after every command";
    case SlotFires::Differs: return "when the code is not " + std::to_string(value);
    case SlotFires::Equals: return "when the code is " + std::to_string(value);
    // The limits of above and below are shown unsigned, so a stored -1 reads 4294967295; the
    // equality conditions show the signed value.
    case SlotFires::Greater: return "when the code is above " + std::to_string(static_cast<std::uint32_t>(value));
    case SlotFires::Less: return "when the code is below " + std::to_string(static_cast<std::uint32_t>(value));
    // DescribeRules words this slot through OmitListWords, so no condition is needed here.
    case SlotFires::InOmitList: break;
    }
    return std::string();
}

std::string RuleWords(const RuleSlot& slot, std::int32_t value) {
    const std::string when = Condition(slot.fires, value);
    switch (slot.action) {
    case SlotAction::Abort: return "abort " + when;
    case SlotAction::Restart: return "restart now " + when;
    case SlotAction::Omit: return "code " + std::to_string(value) + " is ignored";
    case SlotAction::SetFlag:
        // The flag is told apart by which RunState member the slot points to; the others go by
        // their keyword.
        if (slot.flag == &RunState::delayedReboot) return "note a delayed restart " + when;
        return "note " + KeywordName(slot.keyword) + " " + when;
    }
    return std::string();
}

}  // namespace

std::string KeywordName(const char* keyword) {
    std::string name = keyword;
    if (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

std::string DescribeRules(const RuleTable& rules, const std::optional<std::string>& omitCodesText) {
    std::string words;
    for (int slot = 0; slot < kRuleSlotCount; ++slot) {
        // Absent slots add nothing, not even a separator.
        if (!rules.slots[slot]) continue;
        if (!words.empty()) words += "; ";
        words += slot == kOmitListSlot ? OmitListWords(rules, omitCodesText)
                                       : RuleWords(kRuleSlots[slot], *rules.slots[slot]);
    }
    return words.empty() ? "no rules: every code goes on" : words;
}
