// The simulator's report: text for a reader, or one JSON document.
#pragma once

#include <cstdio>

#include "simulate/simulation.h"

// Both write piece by piece: a long job's report is never held whole.

/// For each run: a heading with its words, the run log, the console lines, the
/// journal lines it changed, the exit code in words and what the machine does.
void WriteSimulationText(const SimulationReport& report, std::FILE* out);
/// {"runs":[{"words","log","console","journal","exitCode","restart"}],"journal"}.
void WriteSimulationJson(const SimulationReport& report, std::FILE* out);
