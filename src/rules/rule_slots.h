// The 26 slots of the rule table: the keyword that fills each slot, what it
// stores, when its rule fires and what it does. The slot order is the order
// of evaluation; a later slot overwrites the verdict of an earlier one.
#pragma once

#include <array>
#include <stdexcept>
#include <string_view>

#include "run/run_state.h"

/// What a keyword stores in its slot.
enum class SlotValue {
    Number,    ///< the number behind the keyword
    One,       ///< the value 1
    OmitList,  ///< the position of the list in `omitCodesText`
};

/// When a present slot's rule fires for a return code.
enum class SlotFires {
    Always,
    Differs,     ///< all 32 bits differ from the value
    Equals,      ///< all 32 bits equal the value
    Greater,     ///< unsigned comparison
    Less,        ///< unsigned comparison
    InOmitList,  ///< an item of the omit list equals the return code
};

/// What a firing rule does.
enum class SlotAction {
    Abort,    ///< verdict 2
    Restart,  ///< restart action: verdict 5, or 6 under -n
    Omit,     ///< verdict 0
    SetFlag,  ///< sets the slot's outcome flag
};

struct RuleSlot {
    const char* keyword;  ///< searched as written, trailing blank included
    SlotValue value;
    SlotFires fires;
    SlotAction action;
    bool RunState::*flag;  ///< the outcome flag of SetFlag, otherwise null
};

constexpr std::array<RuleSlot, kRuleSlotCount> kRuleSlots = {{
    {"abort_ne ", SlotValue::Number, SlotFires::Differs, SlotAction::Abort, nullptr},
    {"abort_eq ", SlotValue::Number, SlotFires::Equals, SlotAction::Abort, nullptr},
    {"abort_gt ", SlotValue::Number, SlotFires::Greater, SlotAction::Abort, nullptr},
    {"abort_lt ", SlotValue::Number, SlotFires::Less, SlotAction::Abort, nullptr},
    {"Reboot", SlotValue::One, SlotFires::Always, SlotAction::Restart, nullptr},
    {"reboot_ne ", SlotValue::Number, SlotFires::Differs, SlotAction::Restart, nullptr},
    {"reboot_eq ", SlotValue::Number, SlotFires::Equals, SlotAction::Restart, nullptr},
    {"reboot_gt ", SlotValue::Number, SlotFires::Greater, SlotAction::Restart, nullptr},
    {"reboot_lt ", SlotValue::Number, SlotFires::Less, SlotAction::Restart, nullptr},
    {"Delayed", SlotValue::One, SlotFires::Always, SlotAction::SetFlag, &RunState::delayedReboot},
    {"delayed_ne ", SlotValue::Number, SlotFires::Differs, SlotAction::SetFlag, &RunState::delayedReboot},
    {"delayed_eq ", SlotValue::Number, SlotFires::Equals, SlotAction::SetFlag, &RunState::delayedReboot},
    {"delayed_gt ", SlotValue::Number, SlotFires::Greater, SlotAction::SetFlag, &RunState::delayedReboot},
    {"delayed_lt ", SlotValue::Number, SlotFires::Less, SlotAction::SetFlag, &RunState::delayedReboot},
    {"no_downgrade ", SlotValue::Number, SlotFires::Equals, SlotAction::SetFlag, &RunState::noDowngrade},
    {"omit_update_eq ", SlotValue::Number, SlotFires::Equals, SlotAction::Omit, nullptr},
    {"not_supported_SubSys ", SlotValue::Number, SlotFires::Equals, SlotAction::SetFlag, &RunState::notSupportedSubSys},
    {"no_adequate_HW ", SlotValue::Number, SlotFires::Equals, SlotAction::SetFlag, &RunState::noAdequateHw},
    {"not_supported_OS ", SlotValue::Number, SlotFires::Equals, SlotAction::SetFlag, &RunState::notSupportedOs},
    {"kernel_module_missing ", SlotValue::Number, SlotFires::Equals, SlotAction::SetFlag,
     &RunState::kernelModuleMissing},
    {"pkg_missing ", SlotValue::Number, SlotFires::Equals, SlotAction::SetFlag, &RunState::pkgMissing},
    {"incorrect_target_system ", SlotValue::Number, SlotFires::Equals, SlotAction::SetFlag,
     &RunState::incorrectTargetSystem},
    {"bitlocker_blocked ", SlotValue::Number, SlotFires::Equals, SlotAction::SetFlag, &RunState::bitlockerBlocked},
    {"txt_blocked ", SlotValue::Number, SlotFires::Equals, SlotAction::SetFlag, &RunState::txtBlocked},
    {"omit_ret_codes ", SlotValue::OmitList, SlotFires::InOmitList, SlotAction::Omit, nullptr},
    {"not_omit_flags ", SlotValue::One, SlotFires::Equals, SlotAction::SetFlag, &RunState::notOmitFlags},
}};

/// The slot of `keyword`, written as in the table (trailing blank included).
/// Throws std::out_of_range for a word that no slot has; in a constant
/// expression that is an error at compile time.
constexpr int SlotOf(std::string_view keyword) {
    for (int slot = 0; slot < kRuleSlotCount; ++slot) {
        if (kRuleSlots[slot].keyword == keyword) return slot;
    }
    throw std::out_of_range("no rule slot has this keyword");
}

/// Slot of the unconditional delayed restart, whose verbose lines matter.
constexpr int kDelayedSlot = SlotOf("Delayed");
/// The slot whose value is the position of the omit list in `omitCodesText`.
constexpr int kOmitListSlot = SlotOf("omit_ret_codes ");

static_assert(kRuleSlots[kDelayedSlot].value == SlotValue::One &&
                  kRuleSlots[kDelayedSlot].flag == &RunState::delayedReboot,
              "the delayed slot is the unconditional delayed restart");
static_assert(kRuleSlots[kOmitListSlot].value == SlotValue::OmitList, "the omit list slot holds the list");
