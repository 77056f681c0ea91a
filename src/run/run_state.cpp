/*
 * Answers questions about exit codes and special outcomes by walking constant tables, so a new row
 * needs no change here.
 */
#include "run/run_state.h"

const ExitCodeEntry* FindExitCode(std::uint32_t code, bool autonomic) {
    const auto ofStyle = [autonomic](const ExitCodeEntry& entry) {
        // With `autonomic` false, an Autonomic entry compares true with false and is passed over.
        return entry.style == ExitStyle::Both || (entry.style == ExitStyle::Autonomic) == autonomic;
    };
    for (const ExitCodeEntry& entry : kExitCodes) {
        if (ofStyle(entry) && entry.code == code) return &entry;
    }
    // Searched second: a code in both tables gives the kExitCodes entry.
    for (const SpecialOutcome& outcome : kSpecialOutcomes) {
        if (ofStyle(outcome.autonomicExit) && outcome.autonomicExit.code == code) return &outcome.autonomicExit;
    }
    return nullptr;
}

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
