#include <new>

#include "platform/real_machine.h"
#include "platform/simulated/simulated_machine.h"
#include "platform/simulated/simulated_parts.h"
#include "platform/simulated/stream_capture.h"

namespace platform {

StreamCapture& LogCapture() {
    static StreamCapture capture;
    return capture;
}

namespace {

StreamCapture& ConsoleCapture() {
    static StreamCapture capture;
    return capture;
}

StreamCapture& ErrorCapture() {
    static StreamCapture capture;
    return capture;
}

// Closes a run's stream that is still open and waits for its last bytes.
void CloseCaptured(std::FILE** stream, StreamCapture& capture) {
    if (*stream != nullptr) std::fclose(*stream);
    *stream = nullptr;
    capture.Finish();
}

}  // namespace

SimulatedMachine& Machine() {
    static SimulatedMachine machine;
    return machine;
}

SimulatedRunParts& RunParts() {
    static SimulatedRunParts parts;
    return parts;
}

void StartSimulatedRun(RunOutputs outputs) {
    Machine().run = SimulatedRun{};
    SimulatedRunParts& parts = RunParts();
    parts = SimulatedRunParts{};
    parts.logSink = std::move(outputs.log);
    // The runner writes to these without asking whether they opened. Its
    // standard output is in text mode, as a console or a file it goes to
    // holds it; its errors go on to the simulator's standard error, which
    // writes line ends as the runner's would.
    parts.console = ConsoleCapture().Open(std::move(outputs.console), true);
    parts.errors = parts.console != nullptr ? ErrorCapture().Open(std::move(outputs.errors), false) : nullptr;
    if (parts.errors == nullptr) {
        FinishSimulatedRun();
        throw std::bad_alloc();
    }
}

void FinishSimulatedRun() {
    SimulatedRunParts& parts = RunParts();
    CloseCaptured(&parts.log, LogCapture());
    CloseCaptured(&parts.console, ConsoleCapture());
    CloseCaptured(&parts.errors, ErrorCapture());
}

std::FILE* OpenLogFile(const char* name) {
    SimulatedRunParts& parts = RunParts();
    const std::string key = SimulatedPathKey(name);
    // One log a run; the runner opens it once.
    if (parts.logOpened || WriteRefusal(key, name, real::LogOpenRefusal) != 0) return nullptr;
    // The real log would open: a capture that cannot be made is the
    // simulator's own want of memory, not an outcome of the run.
    parts.log = LogCapture().Open(std::move(parts.logSink), true);
    if (parts.log == nullptr) throw std::bad_alloc();
    parts.logOpened = true;
    parts.logKey = key;
    NoteCreated(key, name);
    return parts.log;
}

void CloseLogFile(std::FILE* log) {
    SimulatedRunParts& parts = RunParts();
    if (log == parts.log) parts.log = nullptr;
    std::fclose(log);
}

std::FILE* StandardOutput() { return RunParts().console; }

std::FILE* StandardError() { return RunParts().errors; }

}  // namespace platform
