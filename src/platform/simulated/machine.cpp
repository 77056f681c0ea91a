#include "platform/real_machine.h"
#include "platform/simulated/simulated_machine.h"
#include "platform/simulated/simulated_parts.h"
#include "platform/simulated/stream_capture.h"

namespace platform {

namespace {

StreamCapture& LogCapture() {
    static StreamCapture capture;
    return capture;
}

StreamCapture& ConsoleCapture() {
    static StreamCapture capture;
    return capture;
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

void StartSimulatedRun() {
    Machine().run = SimulatedRun{};
    RunParts() = SimulatedRunParts{};
}

void FinishSimulatedRun() {
    if (RunParts().logOpened) Machine().run.log = LogCapture().Finish();
}

std::FILE* OpenLogFile(const char* name) {
    SimulatedRunParts& parts = RunParts();
    const std::string key = SimulatedPathKey(name);
    // One log a run; the runner opens it once.
    if (parts.logOpened || WriteRefusal(key, name, real::WriteOpenRefusal) != 0) return nullptr;
    std::FILE* stream = LogCapture().Open();
    if (stream == nullptr) return nullptr;
    parts.logOpened = true;
    parts.logKey = key;
    NoteCreated(key, name);
    return stream;
}

void CloseLogFile(std::FILE* log) { std::fclose(log); }

std::string SimulatedPathKey(const std::string& path) { return real::PathIdentity(path); }

void BeginConsoleCapture() { ConsoleCapture().BeginStandardOutput(); }

std::string EndConsoleCapture() { return ConsoleCapture().EndStandardOutput(); }

}  // namespace platform
