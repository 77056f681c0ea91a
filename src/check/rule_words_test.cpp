/*
 * Checks the wording of rule tables from flag texts to the finished sentence. Each case is a
 * sequence of flag texts, which the runner's own keyword reading turns into a table, so a change
 * in that reading can fail these cases as well as a change in the words.
 */
#include "check/rule_words.h"

#include <gtest/gtest.h>

#include "rules/flag_command.h"

namespace {

// The rules that a sequence of flag texts leaves, read and applied as the runner does.
std::string RulesAfter(const std::vector<std::string>& flagTexts) {
    // The table and the omit text carry over from one flag text to the next, which lets a later
    // text override an earlier one.
    RuleTable rules;
    std::optional<std::string> omitCodesText;
    for (const std::string& text : flagTexts) {
        KeywordsFound found = ReadKeywords(text);
        ApplyKeywords(rules, omitCodesText, found);
    }
    return DescribeRules(rules, omitCodesText);
}

// The words follow the slots, not the text: "pkg_missing 12 omit_update_eq 7" names the ignored
// code 7 first.
TEST(RuleWords, EachKindOfRuleInSlotOrder) {
    struct Case {
        std::vector<std::string> flags;
        const char* words;
    };
    const std::vector<Case> cases = {
        {{}, "no rules: every code goes on"},
        {{"abort_ne 0 reboot_eq 3010 omit_ret_codes 1, 5"},
         "abort when the code is not 0; restart now when the code is 3010; codes 1, 5 are ignored"},
        {{"abort_gt -1 abort_lt 3"}, "abort when the code is above 4294967295; abort when the code is below 3"},
        {{"Reboot Delayed"}, "restart now after every command; note a delayed restart after every command"},
        {{"pkg_missing 12 omit_update_eq 7"}, "code 7 is ignored; note pkg_missing when the code is 12"},
        {{"not_omit_flags x"}, "note not_omit_flags when the code is 1"},
        {{"omit_ret_codes 3, x, 4294967296"}, "codes 3, -1 (x), (4294967296 ends the run) are ignored"},
        {{"omit_ret_codes 3"}, "code 3 is ignored"},
        {{"omit_ret_codes ,"}, "no code is ignored by the empty omit list"},
        // A later flag command changes a value and replaces the omit list whole.
        {{"abort_ne 5 omit_ret_codes 1, 2", "abort_ne 7 omit_ret_codes 9"},
         "abort when the code is not 7; code 9 is ignored"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RulesAfter(c.flags), c.words);
    }
}

}  // namespace
