// The simulated machine as a run stands between two of its records, for a
// simulation that goes back to earlier points of its runs (the explorer): a
// copy of the machine but the argument files' bytes, which the explorer keeps
// itself, and where the run's output goes.
#pragma once

#include <string>

#include "platform/platform.h"
#include "platform/simulated/simulated_machine.h"

namespace platform {

using MachineState = SimulatedMachine;

/// The machine now.
MachineState SaveMachineState();
/// Sets the machine back to `state`. The argument files' bytes and where the
/// run's output goes stay as they are. Gives the run log as the run holds it
/// (for RunState::logFile): kNoLogFile where the run has not opened it.
LogFile RestoreMachineState(const MachineState& state);
/// What tells the machine now from another the same runs may leave: every
/// part of it a later step may read but the argument files' bytes, as one text.
std::string MachineStateKey();

/// From here on (`remember`) or no longer, the identity of each absolute
/// path (SimulatedPathKey) is asked of the real machine once and then
/// remembered: for a simulation that asks for the same paths again and again
/// (the explorer's command lookups) and takes the real machine as it was.
void RememberPathKeys(bool remember);

}  // namespace platform
