/*
 * Sorts a run's exit code into a kind through one of two tables, the style choosing which, and
 * turns a kind into a fixed word.
 */
#include "simulate/exit_code_kinds.h"

#include "run/codes.h"

ExitCodeKind KindOfExitCode(std::uint32_t exitCode, bool autonomic) {
    if (autonomic) {
        switch (exitCode) {
        case VerdictContinue: return ExitCodeKind::Success;
        case ExitAutonomicDelayedRestart: return ExitCodeKind::SoftRestart;
        case AutonomicRestart: return ExitCodeKind::HardRestart;
        default: return ExitCodeKind::Failure;
        }
    }
    const bool pending = (exitCode & DelayedRebootBit) != 0;
    // With the bit masked off, 0x100005 is looked up as 5 and stays a hard restart; only the
    // success case reads `pending`.
    switch (exitCode & ~DelayedRebootBit) {
    case VerdictContinue: return pending ? ExitCodeKind::SoftRestart : ExitCodeKind::Success;
    case VerdictRestarting:
    case VerdictRestartSuppressed: return ExitCodeKind::HardRestart;
    default: return ExitCodeKind::Failure;
    }
}

const char* ExitCodeKindName(ExitCodeKind kind) {
    switch (kind) {
    case ExitCodeKind::Success: return "success";
    case ExitCodeKind::SoftRestart: return "soft restart";
    case ExitCodeKind::HardRestart: return "hard restart";
    case ExitCodeKind::Failure: break;
    }
    // Failure lands here, as would a value outside the enumeration, so the result is never null.
    return "failure";
}
