// Flag texts fill the rule table, and return codes are evaluated against it.
// Input: one byte of options (bit 0 autonomic, bit 1 -n), then parts cut at
// zero bytes: a part "#<number>" is a return code to evaluate, any other part
// a flag text. Each result is held against a reference reading of the
// documented rules: the slots a flag text fills, and per return code the
// verdict, the outcome flags and the restarts started.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "fake/fake_platform.h"
#include "fuzz_support.h"
#include "rules/evaluate.h"
#include "rules/flag_command.h"
#include "run/run_state.h"

namespace {

enum class Fires { Always, Differs, Equals, Greater, Less, InOmitList };
enum class Action { Abort, Restart, Omit, Flag };

struct Rule {
    const char* keyword;
    bool number;  // the keyword is followed by a number; otherwise it stores 1 (or the list)
    Fires fires;
    Action action;
    bool RunState::*flag;
};

// The rule table as the argument file reference lists it, in evaluation order.
const std::array<Rule, kRuleSlotCount> kRules = {{
    {"abort_ne ", true, Fires::Differs, Action::Abort, nullptr},
    {"abort_eq ", true, Fires::Equals, Action::Abort, nullptr},
    {"abort_gt ", true, Fires::Greater, Action::Abort, nullptr},
    {"abort_lt ", true, Fires::Less, Action::Abort, nullptr},
    {"Reboot", false, Fires::Always, Action::Restart, nullptr},
    {"reboot_ne ", true, Fires::Differs, Action::Restart, nullptr},
    {"reboot_eq ", true, Fires::Equals, Action::Restart, nullptr},
    {"reboot_gt ", true, Fires::Greater, Action::Restart, nullptr},
    {"reboot_lt ", true, Fires::Less, Action::Restart, nullptr},
    {"Delayed", false, Fires::Always, Action::Flag, &RunState::delayedReboot},
    {"delayed_ne ", true, Fires::Differs, Action::Flag, &RunState::delayedReboot},
    {"delayed_eq ", true, Fires::Equals, Action::Flag, &RunState::delayedReboot},
    {"delayed_gt ", true, Fires::Greater, Action::Flag, &RunState::delayedReboot},
    {"delayed_lt ", true, Fires::Less, Action::Flag, &RunState::delayedReboot},
    {"no_downgrade ", true, Fires::Equals, Action::Flag, &RunState::noDowngrade},
    {"omit_update_eq ", true, Fires::Equals, Action::Omit, nullptr},
    {"not_supported_SubSys ", true, Fires::Equals, Action::Flag, &RunState::notSupportedSubSys},
    {"no_adequate_HW ", true, Fires::Equals, Action::Flag, &RunState::noAdequateHw},
    {"not_supported_OS ", true, Fires::Equals, Action::Flag, &RunState::notSupportedOs},
    {"kernel_module_missing ", true, Fires::Equals, Action::Flag, &RunState::kernelModuleMissing},
    {"pkg_missing ", true, Fires::Equals, Action::Flag, &RunState::pkgMissing},
    {"incorrect_target_system ", true, Fires::Equals, Action::Flag, &RunState::incorrectTargetSystem},
    {"bitlocker_blocked ", true, Fires::Equals, Action::Flag, &RunState::bitlockerBlocked},
    {"txt_blocked ", true, Fires::Equals, Action::Flag, &RunState::txtBlocked},
    {"omit_ret_codes ", false, Fires::InOmitList, Action::Omit, nullptr},
    {"not_omit_flags ", false, Fires::Equals, Action::Flag, &RunState::notOmitFlags},
}};
constexpr std::size_t kOmitKeywordLength = 15;

// What the table and the outcome flags should hold.
struct Model {
    std::array<std::optional<std::int32_t>, kRuleSlotCount> slots;
    std::optional<std::string> omitText;
    RunState flags;  // only the outcome flags are used
};

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

std::int32_t ApplyToModel(Model& model, const RunState& run, const std::string& text) {
    if (StartsWith(text, "StopAgent") || StartsWith(text, "StartAgent")) return 0;  // the fake service obeys
    if (StartsWith(text, "CopyAgent")) return run.autonomic ? 55 : 2;               // no file exists in the fake
    for (int slot = 0; slot < kRuleSlotCount; ++slot) {
        const Rule& rule = kRules[slot];
        const std::size_t at = text.find(rule.keyword);
        if (at == std::string::npos) continue;
        const std::size_t behind = at + std::strlen(rule.keyword);
        if (rule.number) {
            model.slots[slot] = static_cast<std::int32_t>(ReadReferenceNumber(text.substr(behind), 10).value);
        } else if (rule.fires == Fires::InOmitList) {
            const std::size_t semicolon = text.find(';', at);
            model.omitText = text.substr(at, semicolon == std::string::npos ? std::string::npos : semicolon - at);
            model.slots[slot] = static_cast<std::int32_t>(kOmitKeywordLength);
        } else {
            model.slots[slot] = 1;
        }
    }
    return 0;
}

bool AnySpecial(const RunState& s) {
    return s.notSupportedOs || s.notSupportedSubSys || s.kernelModuleMissing || s.pkgMissing ||
           s.incorrectTargetSystem || s.bitlockerBlocked || s.txtBlocked || s.noDowngrade;
}

struct Evaluation {
    std::int32_t verdict = 0;
    int restarts = 0;
};

// Nothing when the evaluation would end the process on an omit item out of range.
std::optional<Evaluation> EvaluateModel(Model& model, const RunState& run, std::int32_t code) {
    Evaluation result;
    // A restart that fired stays the verdict where a later rule would let the walk go on.
    std::int32_t restartVerdict = 0;
    for (int slot = 0; slot < kRuleSlotCount; ++slot) {
        if (!model.slots[slot]) continue;
        const Rule& rule = kRules[slot];
        const std::int32_t value = *model.slots[slot];
        bool fires = false;
        switch (rule.fires) {
        case Fires::Always: fires = true; break;
        case Fires::Differs: fires = code != value; break;
        case Fires::Equals: fires = code == value; break;
        case Fires::Greater: fires = static_cast<std::uint32_t>(code) > static_cast<std::uint32_t>(value); break;
        case Fires::Less: fires = static_cast<std::uint32_t>(code) < static_cast<std::uint32_t>(value); break;
        case Fires::InOmitList: {
            const OmitOutcome outcome = ReferenceOmitList(model.omitText->substr(kOmitKeywordLength), code);
            if (outcome == OmitOutcome::RangeError) return std::nullopt;
            fires = outcome == OmitOutcome::Listed;
            break;
        }
        }
        if (!fires) continue;
        switch (rule.action) {
        case Action::Abort: result.verdict = 2; break;
        case Action::Omit: result.verdict = restartVerdict; break;
        case Action::Flag: model.flags.*rule.flag = true; break;
        case Action::Restart:
            if (run.noReboot) {
                result.verdict = 6;
            } else {
                result.verdict = 5;
                if (!run.autonomic) ++result.restarts;
            }
            restartVerdict = result.verdict;
            break;
        }
    }
    if (result.verdict != 0 && !model.flags.notOmitFlags) {
        if (AnySpecial(model.flags)) result.verdict = restartVerdict;
        else if (model.flags.noAdequateHw) result.verdict = 16;
    }
    if (run.autonomic) {
        if (result.verdict == 2) result.verdict = 8;
        else if (result.verdict == 5 || result.verdict == 6) result.verdict = 2;
    }
    return result;
}

int Restarts() {
    int count = 0;
    for (const std::string& call : Fake().calls) count += call == "restart";
    return count;
}

void CheckSameFlags(const RunState& run, const RunState& expected) {
    for (const Rule& rule : kRules) {
        if (rule.flag != nullptr) FUZZ_CHECK(run.*rule.flag == expected.*rule.flag);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fake().Reset();
    FuzzInput input(data, size);
    const std::uint8_t options = input.Byte();
    RunState run;
    run.autonomic = (options & 1) != 0;
    run.noReboot = (options & 2) != 0;
    Model model;

    for (const std::string& part : SplitAt(input.Rest(), '\0')) {
        if (StartsWith(part, "#")) {
            const auto code = static_cast<std::int32_t>(ReadReferenceNumber(part.substr(1), 10).value);
            const std::optional<Evaluation> expected = EvaluateModel(model, run, code);
            // An omit item out of range ends the process, a defined end that
            // the unit tests cover; here the code is not evaluated.
            if (!expected) return -1;
            const int restartsBefore = Restarts();
            const auto rulesBefore = run.rules.slots;
            FUZZ_CHECK(EvaluateRules(run, code) == expected->verdict);
            FUZZ_CHECK(Restarts() - restartsBefore == expected->restarts);
            FUZZ_CHECK(run.rules.slots == rulesBefore);
            CheckSameFlags(run, model.flags);
        } else {
            const std::int32_t expected = ApplyToModel(model, run, part);
            FUZZ_CHECK(ApplyFlagCommand(run, part) == expected);
            FUZZ_CHECK(run.rules.slots == model.slots);
            FUZZ_CHECK(run.omitCodesText == model.omitText);
        }
    }
    return 0;
}
