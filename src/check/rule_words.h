// The rules of a rule table in words, for the plan.
#pragma once

#include <optional>
#include <string>

#include "run/run_state.h"

/// A keyword as an author writes it: without the blank the table searches
/// behind it ("abort_ne ", "Reboot" -> "abort_ne", "Reboot").
std::string KeywordName(const char* keyword);

/// The present rules in slot order, joined by "; ": "abort when the code is
/// not 0; restart now when the code is 3010; codes 1, 5 are ignored". The omit
/// list is read from `omitCodesText` as evaluation reads it.
std::string DescribeRules(const RuleTable& rules, const std::optional<std::string>& omitCodesText);
