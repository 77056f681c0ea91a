// Flag commands: agent commands, or rule keywords that fill the rule table.
// Reading a flag text is apart from acting on it, so that a job can be checked
// by the same reading the runner acts on.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "rules/number_text.h"
#include "run/run_state.h"

/// The agent command a flag text begins with, if any.
enum class AgentCommand { None, Stop, Start, Copy };

/// The agent command word `flagText` begins with (compared as a prefix).
AgentCommand ReadAgentCommand(const std::string& flagText);
/// The command word of an agent command ("StopAgent"...); empty for None.
const char* AgentCommandWord(AgentCommand command);
/// The file name of a CopyAgent text: behind the command word and one
/// character; empty when the text is shorter.
std::string CopyAgentFileName(const std::string& flagText);

/// One rule keyword found in a flag text: its first occurrence counts.
struct KeywordFound {
    std::size_t position = 0;    ///< where the keyword stands in the flag text
    std::int32_t value = 0;      ///< what its slot receives (number slots and the value 1)
    NumberText number;           ///< how the number behind it read (number slots only)
    std::size_t numberFrom = 0;  ///< where that reading began, behind the keyword
};

/// The keywords a flag text holds, by slot, and the omit list it stores.
struct KeywordsFound {
    std::array<std::optional<KeywordFound>, kRuleSlotCount> slots;
    /// The omit list text from its keyword to the first semicolon; absent when
    /// the text has no omit keyword or no copy could be made.
    std::optional<std::string> omitList;
};
/// Finds every rule keyword in a flag text that holds no agent command.
KeywordsFound ReadKeywords(const std::string& flagText);

/// Fills the slots `found` names into `rules` and, when it holds an omit
/// list, makes that the stored list: what a flag command does to the table.
void ApplyKeywords(RuleTable& rules, std::optional<std::string>& omitCodesText, KeywordsFound& found);

/// Applies the text behind "flag ": an agent command's result, otherwise 0.
std::int32_t ApplyFlagCommand(RunState& run, const std::string& flagText);
