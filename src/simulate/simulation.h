// The simulation: the runner's whole sequence run on the simulated machine, as
// often as the job restarts the machine at once, and what each run did.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "simulate/simulate_options.h"

/// A journal line a run changed.
struct JournalChange {
    std::size_t line = 0;  ///< 1-based
    std::string before;    ///< without its line end
    std::string after;
};

enum class MachineRestart { None, Pending, Now };

struct SimulatedRunReport {
    std::vector<std::string> words;  ///< the program path and the runner's words
    std::string log;                 ///< the run log as the run wrote it; empty without one
    std::string console;             ///< what the run printed
    std::string journalName;         ///< the argument file as the run opened it; empty when it did not
    std::vector<JournalChange> journal;
    std::uint32_t exitCode = 0;
    bool autonomic = false;    ///< the style the words chose
    bool endedAtOnce = false;  ///< an omit item out of range ended the run at once
    MachineRestart restart = MachineRestart::None;
};

struct SimulationReport {
    std::vector<SimulatedRunReport> runs;
    /// The argument file's text after the last run; none when no run opened it.
    std::optional<std::string> journal;
};

/// Runs the job as the options describe. Changes nothing on the machine; the
/// current directory is the same afterwards.
SimulationReport Simulate(const SimulateOptions& options);

/// The lines that differ between two texts of the same size, in order.
std::vector<JournalChange> ChangedLines(const std::vector<char>& before, const std::vector<char>& after);

/// The exit code in words, for the style the run had and whether an omit
/// item out of range ended it at once.
std::string ExitCodeMeaning(std::uint32_t exitCode, bool autonomic, bool endedAtOnce);
