#include <algorithm>
#include <string_view>
#include <utility>

#include "platform/real_machine.h"
#include "platform/simulated/simulated_machine.h"
#include "platform/simulated/simulated_parts.h"

namespace platform {

SimulatedMachine& Machine() {
    static SimulatedMachine machine;
    return machine;
}

void StartSimulatedRun(RunOutputs outputs) {
    Machine().run = SimulatedRun{};
    Machine().run.outputs = std::move(outputs);
}

SimulatedRun FinishSimulatedRun() {
    SimulatedRun run = std::exchange(Machine().run, SimulatedRun{});
    run.outputs = RunOutputs{};
    return run;
}

void HandOnAsText(const OutputSink& sink, std::string_view bytes) {
    const std::string_view lineEnd = real::kTextModeLineEnd;
    if (lineEnd == "\n") {
        sink(bytes.data(), bytes.size());
        return;
    }
    for (std::size_t start = 0; start < bytes.size();) {
        const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
        sink(bytes.data() + start, end - start);
        if (end < bytes.size()) sink(lineEnd.data(), lineEnd.size());
        start = end + 1;
    }
}

// Standard output is in text mode, as a console or a file it goes to holds
// it; the errors go on to the simulator's standard error, which writes line
// ends as the runner's would.
void WriteConsole(std::string_view bytes) { HandOnAsText(Machine().run.outputs.console, bytes); }

void WriteError(std::string_view bytes) { Machine().run.outputs.errors(bytes.data(), bytes.size()); }

}  // namespace platform
