// Rule evaluation after every command step that is not a flag command.
#pragma once

#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rules/rule_slots.h"
#include "run/run_state.h"

/// Applies the rule table to a step's return code; sets outcome flags, may
/// restart the machine. The verdict (plain style) or its autonomic mapping.
/// Ends the run at once (throws RunEndsAtOnce) when an omit item is out of range.
std::int32_t EvaluateRules(RunState& run, std::int32_t returnCode);
/// What the rules in force do with a return code, worked out without acting
/// on it (no restart, no flag set, no line written).
struct RuleOutcome {
    /// The present slots whose rules fire, up to the omit slot when an item
    /// out of range stops the evaluation there.
    std::bitset<kRuleSlotCount> fires;
    /// The omit list reaches an item above 4294967295 before an item that
    /// matches: the run ends at once at the omit slot (the item's text).
    std::optional<std::string> omitItemOutOfRange;
    /// The verdict in the plain style (EvaluateRules maps it in the autonomic one).
    std::int32_t verdict = VerdictContinue;
};
/// The outcome of the rules of `run` for `returnCode`, with the outcome flags
/// set so far. EvaluateRules acts on it.
RuleOutcome RuleOutcomeFor(const RunState& run, std::int32_t returnCode);

/// How the stored omit list reads for a return code.
struct OmitListReading {
    bool holds = false;  ///< an item equals the return code
    /// The first item above 4294967295, where it stands before any match.
    std::optional<std::string> itemOutOfRange;
};
/// Reads the stored omit list of `run` from `position` for `returnCode`, as
/// far as the evaluation reads it: up to its first match or out-of-range item.
OmitListReading ReadOmitListFor(const RunState& run, std::int32_t position, std::int32_t returnCode);

/// True when a rule that compares (every kind but the omit list, which gives
/// false) fires for `returnCode` with the slot's `value`.
bool ComparisonFires(SlotFires fires, std::int32_t value, std::int32_t returnCode);
/// The items of an omit list: the text from `position` on, trimmed as a whole,
/// split at commas; empty items are passed over.
std::vector<std::string> OmitListItems(const std::string& listText, std::size_t position);
/// The items of the stored omit list from the omit slot's `position` on; none
/// without a stored list or when the position lies outside it. What an omit
/// rule compares the return code with.
std::vector<std::string> StoredOmitListItems(const std::optional<std::string>& omitCodesText, std::int32_t position);

/// How one omit list item reads.
struct OmitItem {
    std::int32_t value = -1;  ///< the number; -1 when it is no number
    bool number = false;      ///< the item is a number
    bool outOfRange = false;  ///< its digits exceed 4294967295
};
/// Reads one omit list item in `base` (2 to 36, no prefix), without acting on it.
OmitItem ReadOmitItem(const std::string& item, int base);

/// Reads one omit list item in `base` (2 to 36, no prefix); -1 when it is no
/// number, 0 for a lone minus sign. A value above 4294967295 flushes the
/// journal of `run`, writes the "strtoul: " line to standard error and ends
/// the run at once (throws RunEndsAtOnce).
std::int32_t ParseListNumber(const RunState& run, const std::string& item, int base);
