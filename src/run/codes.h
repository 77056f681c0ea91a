// Result and exit codes shared by the subsystems.
#pragma once

#include <cstdint>

/// The one run failure: too few arguments and every failure of the job itself.
constexpr std::uint32_t ErrArgFile = 0x22030003;
/// Raised to end the run at once with `code`, after the failure has been logged
/// where it happened; the run's end steps still follow.
struct RunEndsWithCode {
    std::uint32_t code;
};
/// Raised when an omit item reads above 4294967295, once the journal is on the
/// disk and the "strtoul" line on standard error: the run ends at once with
/// ExitEndedAtOnce, and none of its remaining steps follow (no cleanup, no
/// return to the start directory, no closing log line).
struct RunEndsAtOnce {};
/// The exit code of a run that an omit item out of range ended at once.
constexpr std::uint32_t ExitEndedAtOnce = 1;
/// Reading the basic parameters: no [Runtime], no line without comment, an
/// empty FWPATH value, or the directory listing cannot start.
constexpr std::uint32_t ErrRuntimeSection = 0x22030004;
/// Reading the basic parameters: an allocation failed.
constexpr std::uint32_t ErrOutOfMemory = 0x22030005;
/// Reading the basic parameters: no "FWPATH=" behind the first line without comment.
constexpr std::uint32_t ErrFwPathKey = 0x22030007;
/// A command that the interpreter answered with 1 and that cannot be found.
constexpr std::int32_t CodeCommandNotFound = 666;
/// What agent operations and late basic-parameter failures give in the autonomic style.
constexpr std::int32_t CodeAutonomicFailure = 55;
/// Added to the plain style's exit code while a delayed restart is pending.
constexpr std::uint32_t DelayedRebootBit = 0x100000;

/// Verdicts of rule evaluation in the plain style.
constexpr std::int32_t VerdictContinue = 0;
constexpr std::int32_t VerdictAbort = 2;
constexpr std::int32_t VerdictRestarting = 5;
constexpr std::int32_t VerdictRestartSuppressed = 6;
constexpr std::int32_t VerdictNoAdequateHw = 16;
/// The form an abort takes in the autonomic style.
constexpr std::int32_t AutonomicAbort = 8;
/// The form a restart verdict, started or suppressed, takes in the autonomic style.
constexpr std::int32_t AutonomicRestart = 2;
