// The run: from opening the argument file to the exit code.
#pragma once

#include <cstdint>

#include "run/run_state.h"

/// Carries out the job of the argument file and gives the exit code. Closes the log.
/// A run that an omit item out of range ends gives ExitEndedAtOnce, with
/// `endedAtOnce` set, and skips its remaining steps.
/// A command line with a word that is not the caller's (`inexactWord`) is
/// refused with ErrArgFile and a log line naming the word.
std::uint32_t RunJob(RunState& run);
/// The exit code of a run that ended with `runResult`, from the outcome flags.
std::uint32_t ComposeExitCode(const RunState& run, std::uint32_t runResult);
