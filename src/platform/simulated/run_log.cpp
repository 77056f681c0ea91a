// The run log of the simulated machine: the real machine is asked whether the
// runner could open it for writing; its bytes go into the report as the run
// writes them, and the file stands in the machine as one the run created.
#include "platform/real_machine.h"
#include "platform/simulated/simulated_machine.h"
#include "platform/simulated/simulated_parts.h"

namespace platform {

namespace {

constexpr LogFile kSimulatedLog = 1;

}  // namespace

LogFile OpenLogFile(const char* name) {
    SimulatedRun& run = Machine().run;
    const std::string key = SimulatedPathKey(name);
    // One log a run; the runner opens it once.
    if (run.logOpened || WriteRefusal(key, name, real::LogOpenRefusal) != 0) return kNoLogFile;
    run.logOpened = true;
    run.logKey = key;
    NoteCreated(key, name);
    return RunLogOf(run);
}

LogFile RunLogOf(const SimulatedRun& run) { return run.logOpened ? kSimulatedLog : kNoLogFile; }

// Every byte goes on at once: there is no file to flush.
void WriteLog(LogFile, std::string_view bytes, bool) { HandOnAsText(Machine().run.outputs.log, bytes); }

void CloseLogFile(LogFile) {}

}  // namespace platform
