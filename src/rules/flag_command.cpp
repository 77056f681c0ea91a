#include "rules/flag_command.h"

#include <cstring>
#include <new>

#include "rules/rule_slots.h"
#include "run/run_log.h"
#include "run/text.h"
#include "sysactions/agent_service.h"

namespace {

const char kCopyAgent[] = "CopyAgent";
// The file name of CopyAgent starts behind the command word and one separator.
const std::size_t kCopyAgentNamePosition = std::strlen(kCopyAgent) + 1;

// The agent command words, in the order they are tested.
const struct {
    const char* word;
    AgentCommand command;
} kAgentCommands[] = {
    {"StopAgent", AgentCommand::Stop},
    {"StartAgent", AgentCommand::Start},
    {kCopyAgent, AgentCommand::Copy},
};

}  // namespace

AgentCommand ReadAgentCommand(const std::string& flagText) {
    for (const auto& agent : kAgentCommands) {
        if (StartsWith(flagText, agent.word)) return agent.command;
    }
    return AgentCommand::None;
}

const char* AgentCommandWord(AgentCommand command) {
    for (const auto& agent : kAgentCommands) {
        if (agent.command == command) return agent.word;
    }
    return "";
}

std::string CopyAgentFileName(const std::string& flagText) {
    return flagText.size() > kCopyAgentNamePosition ? flagText.substr(kCopyAgentNamePosition) : std::string();
}

// The stored omit list is replaced only when a copy of the new one was made,
// so a failed copy keeps the list and its slot.
void ApplyKeywords(RuleTable& rules, std::optional<std::string>& omitCodesText, KeywordsFound& found) {
    for (int slot = 0; slot < kRuleSlotCount; ++slot) {
        const std::optional<KeywordFound>& keyword = found.slots[slot];
        if (keyword) rules.slots[slot] = keyword->value;
    }
    if (found.omitList) omitCodesText = std::move(*found.omitList);
}

KeywordsFound ReadKeywords(const std::string& flagText) {
    KeywordsFound found;
    for (int slot = 0; slot < kRuleSlotCount; ++slot) {
        const RuleSlot& rule = kRuleSlots[slot];
        const std::size_t at = flagText.find(rule.keyword);
        if (at == std::string::npos) continue;
        KeywordFound keyword;
        keyword.position = at;
        switch (rule.value) {
        case SlotValue::Number:
            // No overflow check: the digits are taken modulo 2^32, so 4294967295 reads as -1.
            keyword.numberFrom = at + std::strlen(rule.keyword);
            keyword.number = ReadNumberText(flagText, keyword.numberFrom, flagText.size(), 10);
            keyword.value = static_cast<std::int32_t>(keyword.number.value);
            break;
        case SlotValue::One: keyword.value = 1; break;
        case SlotValue::OmitList: {
            // The slot holds where the list begins in the stored text: behind the keyword.
            const std::size_t semicolon = flagText.find(';', at);
            try {
                found.omitList =
                    flagText.substr(at, semicolon == std::string::npos ? std::string::npos : semicolon - at);
            } catch (const std::bad_alloc&) {
                continue;
            }
            keyword.value = static_cast<std::int32_t>(std::strlen(rule.keyword));
            break;
        }
        }
        found.slots[slot] = keyword;
    }
    return found;
}

std::int32_t ApplyFlagCommand(RunState& run, const std::string& flagText) {
    switch (ReadAgentCommand(flagText)) {
    case AgentCommand::Stop: return ControlAgentService(run, false);
    case AgentCommand::Start: return ControlAgentService(run, true);
    case AgentCommand::Copy: return CopyAgentBinary(run, CopyAgentFileName(flagText));
    case AgentCommand::None: break;
    }
    KeywordsFound found = ReadKeywords(flagText);
    ConsoleLine(run, "Command = \"%s\" ....\n", flagText.c_str());
    ConsoleLine(run, found.slots[kDelayedSlot] ? "... Delayed erkannt\n" : "Delayed nicht erkannt\n");
    ApplyKeywords(run.rules, run.omitCodesText, found);
    return 0;
}
