#include "run/run_state.h"

bool AnySpecialOutcome(const RunState& run) {
    for (const SpecialOutcome& outcome : kSpecialOutcomes) {
        if (run.*outcome.flag) return true;
    }
    return false;
}
