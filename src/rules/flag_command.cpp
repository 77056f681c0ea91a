#include "rules/flag_command.h"

#include <cstring>
#include <new>

#include "rules/number_text.h"
#include "rules/rule_slots.h"
#include "run/run_log.h"
#include "run/text.h"
#include "sysactions/agent_service.h"

namespace {

const char kStopAgent[] = "StopAgent";
const char kStartAgent[] = "StartAgent";
const char kCopyAgent[] = "CopyAgent";
// The file name of CopyAgent starts behind the command word and one separator.
const std::size_t kCopyAgentNamePosition = std::strlen(kCopyAgent) + 1;

// The list from `at` to the end of the flag text, cut at its first semicolon,
// replaces the stored one. When no copy can be made, the stored list and the
// list slot stay as they were.
void StoreOmitList(RunState& run, const std::string& flagText, std::size_t at) {
    const std::size_t semicolon = flagText.find(';', at);
    try {
        run.omitCodesText = flagText.substr(at, semicolon == std::string::npos ? std::string::npos : semicolon - at);
    } catch (const std::bad_alloc&) {
        return;
    }
    run.rules.slots[kOmitListSlot] = static_cast<std::int32_t>(std::strlen(kRuleSlots[kOmitListSlot].keyword));
}

void ApplyKeyword(RunState& run, int slot, const std::string& flagText) {
    const RuleSlot& rule = kRuleSlots[slot];
    const std::size_t at = flagText.find(rule.keyword);
    if (at == std::string::npos) return;
    switch (rule.value) {
    case SlotValue::Number:
        // No overflow check: the digits are taken modulo 2^32, so 4294967295 reads as -1.
        run.rules.slots[slot] = static_cast<std::int32_t>(
            ReadNumberText(flagText, at + std::strlen(rule.keyword), flagText.size(), 10).value);
        break;
    case SlotValue::One:
        run.rules.slots[slot] = 1;
        break;
    case SlotValue::OmitList:
        StoreOmitList(run, flagText, at);
        break;
    }
}

}  // namespace

std::int32_t ApplyFlagCommand(RunState& run, const std::string& flagText) {
    if (StartsWith(flagText, kStopAgent)) return ControlAgentService(run, false);
    if (StartsWith(flagText, kStartAgent)) return ControlAgentService(run, true);
    if (StartsWith(flagText, kCopyAgent)) {
        return CopyAgentBinary(run, flagText.size() > kCopyAgentNamePosition
                                        ? flagText.substr(kCopyAgentNamePosition)
                                        : std::string());
    }
    for (int slot = 0; slot < kRuleSlotCount; ++slot) {
        if (slot == kDelayedSlot) {
            ConsoleLine(run, "Command = \"%s\" ....\n", flagText.c_str());
            ConsoleLine(run, flagText.find(kRuleSlots[kDelayedSlot].keyword) != std::string::npos
                                 ? "... Delayed erkannt\n"
                                 : "Delayed nicht erkannt\n");
        }
        ApplyKeyword(run, slot, flagText);
    }
    return 0;
}
