// What a management system's return-code table should say for each exit code
// of the runner: the four kinds such tables know.
#pragma once

#include <cstdint>

enum class ExitCodeKind {
    Success,      ///< the job ran to its end
    SoftRestart,  ///< success; a restart is pending, the administrators schedule it
    HardRestart,  ///< a restart was started, or is needed now; start the job again after it
    Failure,      ///< the job stopped, could not run, or the machine does not take the update
};

/// The kind of `exitCode` of a run in the plain style or the autonomic one.
/// In the plain style a pending delayed restart (0x100000) makes a success
/// soft and leaves the other kinds as they are; a restart now is hard in
/// both styles. Codes a run never gives are failures.
ExitCodeKind KindOfExitCode(std::uint32_t exitCode, bool autonomic);
/// "success", "soft restart", "hard restart" or "failure".
const char* ExitCodeKindName(ExitCodeKind kind);
