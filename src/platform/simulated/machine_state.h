// The simulated machine as a run stands between two of its records, for a
// simulation that goes back to earlier points of its runs (the explorer):
// everything the runs changed or may read again, but the argument files'
// bytes, which the explorer keeps itself, and the run's output streams.
#pragma once

#include <cstdio>
#include <string>

#include "platform/simulated/simulated_machine.h"
#include "platform/simulated/simulated_parts.h"

namespace platform {

struct MachineState {
    SimulatedMachine machine;  ///< its argument files without their bytes
    SimulatedRunParts parts;   ///< without the run's streams
};

/// The machine now.
MachineState SaveMachineState();
/// Sets the machine back to `state`. The argument files' bytes and the run's
/// console and error streams stay as they are; the run log, where the run
/// has opened it, is written on from here through a stream whose bytes go
/// nowhere. Gives that stream (for RunState::logFile), or null where the run
/// has no log. Throws std::bad_alloc when the stream cannot be made.
std::FILE* RestoreMachineState(const MachineState& state);
/// What tells the machine now from another the same runs may leave: every
/// part of it a later step may read but the argument files' bytes, as one text.
std::string MachineStateKey();

/// From here on (`remember`) or no longer, the identity of each absolute
/// path (SimulatedPathKey) is asked of the real machine once and then
/// remembered: for a simulation that asks for the same paths again and again
/// (the explorer's command lookups) and takes the real machine as it was.
void RememberPathKeys(bool remember);

}  // namespace platform
