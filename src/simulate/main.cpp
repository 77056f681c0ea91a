// ostmerrow-simulate: what a job does with the codes its commands may return,
// by the runner's own code on a simulated machine, changing nothing.
#include <cstdio>

#include "simulate/simulate_options.h"
#include "simulate/simulate_report.h"
#include "simulate/simulation.h"
#include "tools/front_door.h"

int main(int argc, char** argv) {
    SimulateOptions options;
    return RunToolProcess(
        SimulateTool(), argc, argv,
        [&options](const ToolCommandLine& line) { return TakeSimulateOptions(line, &options); },
        [&options](std::FILE* out, std::FILE*) {
            SimulationText text(out);
            SimulationJson json(out);
            Simulate(options, options.json ? static_cast<SimulationWriter&>(json) : text);
            return kSimulateExitSimulated;
        });
}
