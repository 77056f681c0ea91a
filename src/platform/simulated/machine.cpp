#include <filesystem>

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
    // One log a run; the runner opens it once.
    if (parts.logOpened) return nullptr;
    std::FILE* stream = LogCapture().Open();
    if (stream == nullptr) return nullptr;
    parts.logOpened = true;
    parts.logKey = SimulatedPathKey(name);
    Machine().files[parts.logKey] = true;
    return stream;
}

void CloseLogFile(std::FILE* log) { std::fclose(log); }

std::string SimulatedPathKey(const std::string& path) {
    std::filesystem::path full(path);
    if (!full.is_absolute()) full = std::filesystem::path(CurrentDirectory()) / full;
    std::string key = full.lexically_normal().string();
    return FoldCase(key);
}

void BeginConsoleCapture() { ConsoleCapture().BeginStandardOutput(); }

std::string EndConsoleCapture() { return ConsoleCapture().EndStandardOutput(); }

}  // namespace platform
