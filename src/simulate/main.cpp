// ostmerrow-simulate: what a job does with the codes its commands may return,
// by the runner's own code on a simulated machine, changing nothing.
#include <cstdio>

#include "simulate/explore.h"
#include "simulate/explore_report.h"
#include "simulate/simulate_options.h"
#include "simulate/simulate_report.h"
#include "simulate/simulation.h"
#include "tools/front_door.h"

namespace {

// When Explore gives up, neither writer runs: the caller gets exit code 2 and a message on err,
// with no partial report on out.
int ExploreJob(const SimulateOptions& options, std::FILE* out, std::FILE* err) {
    Exploration exploration;
    if (!Explore(options, &exploration)) {
        std::fprintf(err,
                     "%s: the job has more than %zu distinct states (--max-states); explore a part of it, pinning "
                     "lines with --code or --not-found, or allow more states\n",
                     SimulateTool().program, options.maxStates);
        return kSimulateExitTooManyStates;
    }
    if (options.json) WriteExplorationJson(out, exploration);
    else WriteExplorationText(out, exploration);
    return kSimulateExitSimulated;
}

}  // namespace

// One SimulateOptions, captured by reference, links the two callbacks: the first fills it from the
// command line, the second reads it to choose between exploring and a single simulation.
int main(int argc, char** argv) {
    SimulateOptions options;
    return RunToolProcess(
        SimulateTool(), argc, argv,
        [&options](const ToolCommandLine& line) { return TakeSimulateOptions(line, &options); },
        [&options](std::FILE* out, std::FILE* err) {
            if (options.explore) return ExploreJob(options, out, err);
            SimulationText text(out);
            SimulationJson json(out);
            // The cast gives both arms of the conditional one common type, SimulationWriter, since
            // text and json are of different classes. Both writers exist by now, but just the
            // chosen one is handed to Simulate.
            Simulate(options, options.json ? static_cast<SimulationWriter&>(json) : text);
            return kSimulateExitSimulated;
        });
}
