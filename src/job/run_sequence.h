// The run: from opening the argument file to the exit code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "argfile/section.h"
#include "run/run_state.h"
#include "run/text_view.h"

/// Carries out the job of the argument file and gives the exit code. Closes the log.
/// A run that an omit item out of range ends gives ExitEndedAtOnce, with
/// `endedAtOnce` set, and skips its remaining steps.
/// A command line with a word that is not the caller's (`inexactWord`) is
/// refused with ErrArgFile and a log line naming the word.
std::uint32_t RunJob(RunState& run);
/// The exit code of a run that ended with `runResult`, from the outcome flags.
std::uint32_t ComposeExitCode(const RunState& run, std::uint32_t runResult);

// RunJob in its parts, for a caller that looks at the run between its records
// (the simulator's explorer): OpenJob, then WalkJob and WalkJobOn as often as
// the walk stops, then EndJob. RunJob is these parts, walked without a stop.

/// The run between its parts: the argument file and the section it walks.
struct JobRun {
    platform::ArgumentFile file;
    TextView text;
    CommandSection section;
};

/// How a stretch of the run ended.
struct JobProgress {
    /// The walk stopped before the pending record that starts here; the run
    /// goes on with WalkJobOn. Empty when the walk has ended.
    std::optional<std::size_t> stoppedAt;
    /// Once the walk has ended: the run's result (the last verdict, or
    /// ErrArgFile after a failure that has been logged).
    std::uint32_t runResult = 0;
};

/// Says before which pending record the walk stops.
using WalkStop = std::function<bool(const SectionLine&)>;

/// Refuses a command line with a word that is not the caller's, then opens
/// the argument file. False when the run has ended there: `*exitCode` is
/// ErrArgFile and the log is closed.
bool OpenJob(RunState& run, JobRun* job, std::uint32_t* exitCode);
/// Maps the argument file, reads the basic parameters, stages, finds the
/// section and walks it until `stopBefore` stops it. Throws RunEndsAtOnce
/// when an omit item out of range ends the run at once (EndJobAtOnce).
JobProgress WalkJob(RunState& run, JobRun& job, const WalkStop& stopBefore);
/// Walks on from the pending record at `recordAt`, which runs whatever
/// `stopBefore` says of it, until `stopBefore` stops the walk again. Throws
/// as WalkJob.
JobProgress WalkJobOn(RunState& run, JobRun& job, std::size_t recordAt, const WalkStop& stopBefore);
/// The end steps of a run whose walk has ended with `runResult`: the exit code.
std::uint32_t EndJob(RunState& run, JobRun& job, std::uint32_t runResult);
/// The end of a run that an omit item out of range ended at once:
/// `endedAtOnce` set, the file and the log let go, ExitEndedAtOnce.
std::uint32_t EndJobAtOnce(RunState& run, JobRun& job);
