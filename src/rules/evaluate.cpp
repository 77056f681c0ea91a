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

bool OmitListHolds(const RunState& run, std::int32_t position, std::int32_t returnCode) {
    for (const std::string& item : StoredOmitListItems(run.omitCodesText, position)) {
        if (ParseListNumber(run, item, 10) == returnCode) return true;
    }
    return false;
}

bool Fires(const RunState& run, SlotFires fires, std::int32_t value, std::int32_t returnCode) {
    if (fires == SlotFires::InOmitList) return OmitListHolds(run, value, returnCode);
    return ComparisonFires(fires, value, returnCode);
}

// The restart is started at once. The journal goes to the disk first so that
// it survives.
std::int32_t RestartAction(const RunState& run) {
    if (run.noReboot) return VerdictRestartSuppressed;
    if (!run.autonomic) {
        FlushJournal(run);
        RestartSystem();
    }
    return VerdictRestarting;
}

std::int32_t AutonomicForm(std::int32_t verdict) {
    switch (verdict) {
    case VerdictAbort: return AutonomicAbort;
    case VerdictRestarting:
    case VerdictRestartSuppressed: return AutonomicRestart;
    default: return verdict;
    }
}

}  // namespace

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
    std::size_t first = 0;
    while (item[first] == ' ') ++first;
    const bool negative = item[first] == '-';
    const NumberText number = ReadNumberText(item, negative ? first + 1 : 0, end, base);
    read.outOfRange = number.outOfRange;
    if (number.outOfRange || number.left > 0) return read;
    read.number = true;
    read.value = static_cast<std::int32_t>(negative ? 0u - number.value : number.value);
    return read;
}

std::int32_t ParseListNumber(const RunState& run, const std::string& item, int base) {
    const OmitItem read = ReadOmitItem(item, base);
    if (read.outOfRange) EndOnRangeError(run);
    return read.value;
}

std::int32_t EvaluateRules(RunState& run, std::int32_t returnCode) {
    std::int32_t verdict = VerdictContinue;
    // Once a restart has been started (or suppressed), nothing later in this
    // evaluation lets the walk go on: the next command would run while the
    // machine goes down, and its record would never run again after the boot.
    std::int32_t leastVerdict = VerdictContinue;
    for (int slot = 0; slot < kRuleSlotCount; ++slot) {
        const std::optional<std::int32_t>& value = run.rules.slots[slot];
        const RuleSlot& rule = kRuleSlots[slot];
        if (!value || !Fires(run, rule.fires, *value, returnCode)) continue;
        switch (rule.action) {
        case SlotAction::Abort: verdict = VerdictAbort; break;
        case SlotAction::Restart: verdict = leastVerdict = RestartAction(run); break;
        case SlotAction::Omit: verdict = leastVerdict; break;
        case SlotAction::SetFlag:
            if (slot == kDelayedSlot) ConsoleLine(run, "check delayed reboot flag found\n");
            run.*rule.flag = true;
            break;
        }
    }
    if (verdict != VerdictContinue && !run.notOmitFlags) {
        if (AnySpecialOutcome(run)) verdict = leastVerdict;
        else if (run.noAdequateHw) verdict = VerdictNoAdequateHw;
    }
    return run.autonomic ? AutonomicForm(verdict) : verdict;
}
