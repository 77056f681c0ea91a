#include "run/run_state.h"

bool AnySpecialOutcome(const RunState& run) {
    for (const SpecialOutcome& outcome : kSpecialOutcomes) {
        if (run.*outcome.flag) return true;
    }
    return false;
}

bool IsSpecialOutcome(bool RunState::*flag) {
    for (const SpecialOutcome& outcome : kSpecialOutcomes) {
        if (outcome.flag == flag) return true;
    }
    return false;
}
