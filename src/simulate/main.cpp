// ostmerrow-simulate: what a job does with the codes its commands may return,
// by the runner's own code on a simulated machine, changing nothing.
#include <cstdio>
#include <string>

#include "ostmerrow_version.h"
#include "run/program_words.h"
#include "simulate/simulate_options.h"
#include "simulate/simulate_report.h"
#include "simulate/simulation.h"

namespace {

constexpr int kExitUsage = 2;

}  // namespace

int main(int argc, char** argv) {
    ProgramWords words;
    if (!ReadToolWords("ostmerrow-simulate", argc, argv, &words)) return kExitUsage;
    SimulateOptions options;
    const std::string wrong = ParseSimulateOptions(words.Count(), words.argv.data(), &options);
    if (options.help) {
        std::fputs(kSimulateUsage, stdout);
        return 0;
    }
    if (options.version) {
        std::printf("%s\n", OSTMERROW_VERSION_TEXT);
        return 0;
    }
    if (!wrong.empty()) {
        std::fprintf(stderr, "ostmerrow-simulate: %s\n%s", wrong.c_str(), kSimulateUsage);
        return kExitUsage;
    }
    const auto write = [&options](const SimulationReport& report) {
        if (options.json) WriteSimulationJson(report, stdout);
        else WriteSimulationText(report, stdout);
    };
    write(Simulate(options, write));
    return 0;
}
