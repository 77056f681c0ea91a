// The simulator's report: text for a reader, or one JSON document.
#pragma once

#include <string>

#include "simulate/simulation.h"

/// For each run: a heading with its words, the run log, the console lines, the
/// journal lines it changed, the exit code in words and what the machine does.
std::string FormatSimulationText(const SimulationReport& report);
/// {"runs":[{"words","log","console","journal","exitCode","restart"}],"journal"}.
std::string FormatSimulationJson(const SimulationReport& report);
