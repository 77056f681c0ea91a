#include "check/flag_lines.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "check/rule_words.h"
#include "rules/evaluate.h"
#include "rules/flag_command.h"
#include "rules/rule_slots.h"
#include "run/text.h"

namespace {

// Where the character at `offset` of the flag text stands in the file.
struct FlagPositions {
    const RunState& run;
    const PreparedCommand& prepared;
    std::size_t commandAt;
    std::size_t operator()(std::size_t offset) const {
        return FilePosition(run, prepared, commandAt, prepared.flagTextAt + offset);
    }
};

// Whether a restart rule of the table fires for `code`, or, where the code is
// not known, for some code: each comparison fires for its value or next to it.
bool CanRestart(const RuleTable& rules, std::optional<std::int32_t> code) {
    for (int slot = 0; slot < kRuleSlotCount; ++slot) {
        if (!rules.slots[slot] || kRuleSlots[slot].action != SlotAction::Restart) continue;
        const std::int32_t value = *rules.slots[slot];
        const auto near = [value](std::uint32_t step) {
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) + step);
        };
        const std::int32_t candidates[] = {value, near(1), near(0xFFFFFFFFu)};
        for (const std::int32_t candidate : candidates) {
            if (ComparisonFires(kRuleSlots[slot].fires, value, code ? *code : candidate)) return true;
        }
    }
    return false;
}

// "line 4", "lines 4, 9".
std::string LinesText(const std::vector<std::size_t>& lines) {
    std::string text = lines.size() == 1 ? "line " : "lines ";
    for (std::size_t i = 0; i < lines.size(); ++i) text += (i > 0 ? ", " : "") + std::to_string(lines[i]);
    return text;
}

void CheckAgentText(Inspection& inspection, const std::string& flagText, AgentCommand agent,
                    const FlagPositions& flagAt) {
    const std::size_t word = std::strlen(AgentCommandWord(agent));
    if (flagText.size() > word && !IsBlank(flagText[word])) {
        AddFinding(inspection, "agent-in-word", Severity::Warning, flagAt(0),
                   Quoted(WordAround(flagText, 0)) + " begins with the agent command " +
                       Quoted(AgentCommandWord(agent)) + ": the runner carries out that command");
    }
    const KeywordsFound found = ReadKeywords(flagText);
    for (int slot = 0; slot < kRuleSlotCount; ++slot) {
        if (!found.slots[slot]) continue;
        AddFinding(inspection, "keyword-after-agent", Severity::Warning, flagAt(found.slots[slot]->position),
                   Quoted(KeywordName(kRuleSlots[slot].keyword)) +
                       " is ignored: a flag text that begins with an agent command defines no rule");
    }
}

void CheckOmitList(Inspection& inspection, const std::string& flagText, const KeywordFound& keyword,
                   const std::string& list, const FlagPositions& flagAt) {
    for (const std::string& item : OmitListItems(list, static_cast<std::size_t>(keyword.value))) {
        const OmitItem read = ReadOmitItem(item, 10);
        const std::string shown = TrimText(item);
        const std::size_t found = flagText.find(shown, keyword.position);
        const std::size_t at = flagAt(found == std::string::npos ? keyword.position : found);
        if (read.outOfRange) {
            inspection.rules.outOfRangeItems.push_back({at, shown});
        } else if (!read.number) {
            AddFinding(inspection, "omit-item-not-number", Severity::Warning, at,
                       "the omit item " + Quoted(shown) + " is no number: it reads as -1 and matches only code -1");
        }
    }
}

void CheckKeyword(Inspection& inspection, const std::string& flagText, int slot, const KeywordFound& keyword,
                  const KeywordsFound& found, const FlagPositions& flagAt) {
    const RuleSlot& rule = kRuleSlots[slot];
    const std::string name = KeywordName(rule.keyword);
    const std::size_t length = std::strlen(rule.keyword);
    const std::size_t at = flagAt(keyword.position);
    const bool bare = rule.keyword[length - 1] != ' ';
    if ((keyword.position > 0 && IsWordCharacter(flagText[keyword.position - 1])) ||
        (bare && keyword.position + length < flagText.size() && IsWordCharacter(flagText[keyword.position + length]))) {
        AddFinding(inspection, "keyword-in-word", Severity::Warning, at,
                   Quoted(name) + " inside the word " + Quoted(WordAround(flagText, keyword.position)) +
                       " counts as the keyword and defines its rule");
    }
    const std::size_t again = flagText.find(rule.keyword, keyword.position + 1);
    if (again != std::string::npos) {
        AddFinding(inspection, "keyword-repeated", Severity::Warning, flagAt(again),
                   Quoted(name) + " stands twice in this flag text: only the first counts");
    }
    if (rule.value == SlotValue::Number) {
        const std::size_t numberAt = flagAt(keyword.numberFrom);
        if (keyword.number.left == flagText.size() - keyword.numberFrom) {
            AddFinding(inspection, "number-without-digits", Severity::Warning, numberAt,
                       Quoted(name) + " has no number behind it: it reads as 0");
        } else if (keyword.number.outOfRange) {
            AddFinding(inspection, "number-wraps", Severity::Warning, numberAt,
                       "the number behind " + Quoted(name) + " does not fit in 32 bits: it reads as " +
                           std::to_string(keyword.value));
        }
    }
    if (rule.value == SlotValue::OmitList && found.omitList)
        CheckOmitList(inspection, flagText, keyword, *found.omitList, flagAt);
}

// Keywords that the runner does not see: one without its blank at the
// text's end, and the unconditional ones written in lower case.
void CheckUnseenKeywords(Inspection& inspection, const std::string& flagText, const KeywordsFound& found,
                         const FlagPositions& flagAt) {
    for (int slot = 0; slot < kRuleSlotCount; ++slot) {
        const RuleSlot& rule = kRuleSlots[slot];
        const std::string name = KeywordName(rule.keyword);
        if (found.slots[slot]) continue;
        if (name.size() != std::strlen(rule.keyword) && flagText.size() >= name.size() &&
            flagText.compare(flagText.size() - name.size(), name.size(), name) == 0) {
            AddFinding(inspection, "keyword-at-end", Severity::Warning, flagAt(flagText.size() - name.size()),
                       Quoted(name) + " is the last word of the flag text and defines no rule");
        }
        if (name.size() != std::strlen(rule.keyword)) continue;
        std::string lower = name;
        for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        for (std::size_t at = flagText.find(lower); at != std::string::npos; at = flagText.find(lower, at + 1)) {
            const std::size_t behind = at + lower.size();
            if ((at > 0 && IsWordCharacter(flagText[at - 1])) ||
                (behind < flagText.size() && IsWordCharacter(flagText[behind]))) {
                continue;
            }
            AddFinding(inspection, "keyword-lower-case", Severity::Warning, flagAt(at),
                       Quoted(lower) + " defines nothing: the keyword is " + Quoted(name));
        }
    }
}

// An omit item above 4294967295 ends the run only when an evaluation reads
// it, so it is an error only once a step is evaluated while its list is in
// force: the step at `evaluatedAt`. `harmless` says why it is not, where it
// is not (kNotFound).
void SettleOutOfRangeItems(Inspection& inspection, std::size_t evaluatedAt, const std::string& harmless) {
    for (const SimulatedRules::OutOfRangeItem& item : inspection.rules.outOfRangeItems) {
        const std::string head = "the omit item " + Quoted(item.shown) + " is above 4294967295";
        if (evaluatedAt != kNotFound) {
            AddFinding(inspection, "omit-item-out-of-range", Severity::Error, item.at,
                       head + ": the run ends with exit code 1 when the step on line " +
                           std::to_string(inspection.lines.LineOf(evaluatedAt)) +
                           " is evaluated, unless its code matches an item before this one");
        } else {
            AddFinding(inspection, "omit-item-out-of-range", Severity::Warning, item.at,
                       head + ", harmless here: " + harmless);
        }
    }
    inspection.rules.outOfRangeItems.clear();
}

// `findingsBefore`: the findings before the record's flag word was looked at.
void CheckFlagText(Inspection& inspection, const PreparedCommand& prepared, std::size_t commandAt,
                   std::size_t findingsBefore) {
    const std::string& flagText = prepared.flagText;
    const FlagPositions flagAt{inspection.run, prepared, commandAt};
    const AgentCommand agent = ReadAgentCommand(flagText);
    if (agent != AgentCommand::None) {
        CheckAgentText(inspection, flagText, agent, flagAt);
        return;
    }
    KeywordsFound found = ReadKeywords(flagText);
    const std::size_t line = inspection.lines.LineOf(commandAt);
    if (found.omitList) {
        SettleOutOfRangeItems(
            inspection, kNotFound,
            "the omit_ret_codes on line " + std::to_string(line) + " replaces its list before any step is evaluated");
    }
    bool anyKeyword = false;
    for (int slot = 0; slot < kRuleSlotCount; ++slot) {
        if (!found.slots[slot]) continue;
        anyKeyword = true;
        CheckKeyword(inspection, flagText, slot, *found.slots[slot], found, flagAt);
    }
    CheckUnseenKeywords(inspection, flagText, found, flagAt);
    if (!anyKeyword && inspection.findings.size() == findingsBefore) {
        AddFinding(
            inspection, "flag-without-effect", Severity::Warning, flagAt(0),
            "the flag text " + Quoted(flagText) + " holds no agent command and no rule keyword: it does nothing");
    }
    SimulatedRules& rules = inspection.rules;
    if (anyKeyword) {
        RuleTable own;
        std::optional<std::string> ownOmitCodesText;
        KeywordsFound copy = found;
        ApplyKeywords(own, ownOmitCodesText, copy);
        rules.flagsWithoutStep.push_back({line, DescribeRules(own, ownOmitCodesText)});
    }
    for (int slot = 0; slot < kRuleSlotCount; ++slot) {
        if (found.slots[slot]) rules.lines[slot] = line;
    }
    if (rules.afterRestart) {
        KeywordsFound same = found;
        ApplyKeywords(rules.afterRestart->rules, rules.afterRestart->omitCodesText, same);
    }
    ApplyKeywords(rules.table, rules.omitCodesText, found);
}

// The section ends at `end` with no evaluated step behind these flag lines:
// the rules they define are applied to no code. Said at the end, where it is
// settled, so that nothing behind a flag line waits for it.
void WarnFlagsWithoutStep(Inspection& inspection, std::size_t end) {
    for (const SimulatedRules::FlagWithoutStep& flag : inspection.rules.flagsWithoutStep) {
        AddFinding(inspection, "rules-without-step", Severity::Warning, end,
                   "the flag line on line " + std::to_string(flag.line) +
                       " has no step whose code is evaluated behind it in the section (only flag lines, started "
                       "records or none follow): its rules (" +
                       flag.rules +
                       ") never apply, and the run ends as if it were not there. Put it in front of the steps it is "
                       "meant for");
    }
    inspection.rules.flagsWithoutStep.clear();
}

// The slots in force now that the run after the last restart-capable record
// would not have: only the flag lines behind that record fill its table, and
// those fill this one alike.
std::vector<int> SlotsLostByRestart(const SimulatedRules& rules) {
    std::vector<int> lost;
    for (int slot = 0; slot < kRuleSlotCount; ++slot) {
        if (rules.table.slots[slot] && !rules.afterRestart->rules.slots[slot]) lost.push_back(slot);
    }
    return lost;
}

bool OmitListHolds(const SimulatedRules& rules, std::int32_t code) {
    for (const std::string& item : StoredOmitListItems(rules.omitCodesText, *rules.table.slots[kOmitListSlot])) {
        const OmitItem read = ReadOmitItem(item, 10);
        if (!read.outOfRange && read.value == code) return true;
    }
    return false;
}

// The slots of `slots` whose rule fires for `code`: the only ones that can
// change what the job does with a step that returns it.
std::vector<int> SlotsFiringFor(const SimulatedRules& rules, const std::vector<int>& slots, std::int32_t code) {
    std::vector<int> firing;
    for (const int slot : slots) {
        const RuleSlot& rule = kRuleSlots[slot];
        const bool fires =
            rule.fires == SlotFires::InOmitList
                ? OmitListHolds(rules, code)
                : rule.fires == SlotFires::Always || ComparisonFires(rule.fires, *rules.table.slots[slot], code);
        if (fires) firing.push_back(slot);
    }
    return firing;
}

void WarnRulesLost(Inspection& inspection, std::size_t position, const std::vector<int>& lost) {
    const SimulatedRules& rules = inspection.rules;
    RuleTable lostRules;
    std::vector<std::size_t> flagLines;
    for (const int slot : lost) {
        lostRules.slots[slot] = rules.table.slots[slot];
        flagLines.push_back(rules.lines[slot]);
    }
    std::sort(flagLines.begin(), flagLines.end());
    flagLines.erase(std::unique(flagLines.begin(), flagLines.end()), flagLines.end());
    RuleTable restartRules;
    for (const int slot : lost) {
        const RuleSlot& rule = kRuleSlots[slot];
        if (rule.action == SlotAction::Restart || rule.flag == &RunState::delayedReboot) {
            restartRules.slots[slot] = rules.table.slots[slot];
        }
    }
    std::string restartWords = "no restart rule among them";
    if (restartRules.slots == lostRules.slots) {
        restartWords = "all of them restart rules";
    } else if (restartRules.slots != RuleTable().slots) {
        restartWords = "the restart rules among them: " + DescribeRules(restartRules, rules.omitCodesText);
    }
    const std::string restart = std::to_string(rules.afterRestart->restartLine);
    const std::string flagLinesWord = flagLines.size() == 1 ? "flag line" : "flag lines";
    AddFinding(inspection, "rules-lost-after-restart", Severity::Warning, position,
               "if the machine restarts at line " + restart +
                   ", this record runs in the next run without the rules of the " + flagLinesWord + " on " +
                   LinesText(flagLines) + " (" + DescribeRules(lostRules, rules.omitCodesText) + "; " + restartWords +
                   "): a flag line is a record and does not run again. Repeat the " + flagLinesWord + " behind line " +
                   restart);
}

// A flag line is a record: the run that follows a restart does not apply it
// again and starts with no rules. For the evaluated step at `position` behind
// a record that can restart, the rules of that run go into the plan where
// they differ, and the first such step for which a lost rule can change what
// the job does (any lost rule where its code is not known; for a known code
// only one that fires for it) is warned about. A step that can restart starts
// the next such run.
void FollowRestarts(Inspection& inspection, std::size_t position, std::optional<std::int32_t> code, PlanEntry* entry) {
    SimulatedRules& rules = inspection.rules;
    if (rules.afterRestart) {
        const std::vector<int> lost = SlotsLostByRestart(rules);
        if (!lost.empty() && inspection.sink.plan) {
            entry->restartLine = rules.afterRestart->restartLine;
            entry->rulesAfterRestart = DescribeRules(rules.afterRestart->rules, rules.afterRestart->omitCodesText);
        }
        const std::vector<int> changing = code ? SlotsFiringFor(rules, lost, *code) : lost;
        if (!changing.empty() && !rules.afterRestart->warned) {
            WarnRulesLost(inspection, position, changing);
            rules.afterRestart->warned = true;
        }
    }
    if (CanRestart(rules.table, code)) {
        rules.afterRestart = SimulatedRules::RunAfterRestart();
        rules.afterRestart->restartLine = inspection.lines.LineOf(position);
    }
}

}  // namespace

void CheckFlagLine(Inspection& inspection, const PreparedCommand& prepared, std::size_t commandAt) {
    const std::size_t findingsBefore = inspection.findings.size();
    const std::size_t word = std::strlen(kFlagWord);
    if (prepared.command.size() > word && !IsBlank(prepared.command[word])) {
        AddFinding(inspection, "flag-in-word", Severity::Warning, commandAt,
                   Quoted(WordAround(prepared.command, 0)) + " begins with " + Quoted(kFlagWord) +
                       ": the runner applies it as a flag command with the text " + Quoted(prepared.flagText) +
                       " and runs nothing");
    }
    // The other mode's flag line is marked and skipped: its rules never apply.
    if (prepared.skippedByMode) return;
    CheckFlagText(inspection, prepared, commandAt, findingsBefore);
}

void EvaluateStep(Inspection& inspection, std::size_t position, std::optional<std::int32_t> code, PlanEntry* entry) {
    SettleOutOfRangeItems(inspection, position, "");
    inspection.rules.flagsWithoutStep.clear();
    FollowRestarts(inspection, position, code, entry);
}

void SettleRulesAtSectionEnd(Inspection& inspection, std::size_t end) {
    SettleOutOfRangeItems(inspection, kNotFound, "no step is evaluated behind it while its list is in force");
    WarnFlagsWithoutStep(inspection, end);
}
