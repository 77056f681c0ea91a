// Result and exit codes shared by the subsystems.
#pragma once

#include <array>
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

/// The autonomic style's exit code of a pending delayed restart. Those of
/// the special outcomes stand beside their flags (kSpecialOutcomes).
constexpr std::uint32_t ExitAutonomicDelayedRestart = 1;

/// The style whose runs end with an exit code.
enum class ExitStyle { Plain, Autonomic, Both };
/// An exit code a run ends with, and what it means.
struct ExitCodeEntry {
    std::uint32_t code;
    ExitStyle style;
    const char* meaning;
};
/// Every exit code a finished run gives but those of the special outcomes
/// (kSpecialOutcomes), in the plain style without the DelayedRebootBit that a
/// pending delayed restart adds to it. A run that an omit item out of range
/// ended gives ExitEndedAtOnce (kEndedAtOnce) instead.
constexpr std::array<ExitCodeEntry, 9> kExitCodes = {{
    {VerdictContinue, ExitStyle::Both, "success"},
    {VerdictAbort, ExitStyle::Plain, "aborted by a rule"},
    {VerdictRestarting, ExitStyle::Plain, "restart started"},
    {VerdictRestartSuppressed, ExitStyle::Plain, "a restart rule fired under -n"},
    {VerdictNoAdequateHw, ExitStyle::Both, "inadequate hardware"},
    {ErrArgFile, ExitStyle::Both, "the job could not be run (see the log)"},
    {ExitAutonomicDelayedRestart, ExitStyle::Autonomic, "delayed restart pending"},
    {AutonomicRestart, ExitStyle::Autonomic, "a restart rule fired"},
    {AutonomicAbort, ExitStyle::Autonomic, "aborted by a rule"},
}};
/// The end of a run that an omit item out of range ended at once, in either style.
constexpr ExitCodeEntry kEndedAtOnce = {ExitEndedAtOnce, ExitStyle::Both,
                                        "the runner ended at once (an omit item out of range)"};
