// The simulator's report: text for a reader, or one JSON document. Both are
// written run by run as the simulation goes: a long job's report is never held.
#pragma once

#include <cstdio>

#include "simulate/simulation.h"

/// For each run: a heading with its words, the run log, the console lines, the
/// journal lines it changed, the exit code in words and what the machine does;
/// at the end a line when the --runs limit stopped the job.
class SimulationText : public SimulationWriter {
public:
    explicit SimulationText(std::FILE* out) : out_(out) {}
    void Run(const SimulatedRunReport& run) override;
    void End(const std::vector<char>* journal, bool stoppedByLimit) override;

private:
    std::FILE* out_;
    std::size_t runs_ = 0;
};

/// {"runs":[{"words","log","console","journal","exitCode","restart"}],
///  "journal","stoppedByLimit"}.
class SimulationJson : public SimulationWriter {
public:
    explicit SimulationJson(std::FILE* out) : out_(out) {}
    void Run(const SimulatedRunReport& run) override;
    void End(const std::vector<char>* journal, bool stoppedByLimit) override;

private:
    std::FILE* out_;
    std::size_t runs_ = 0;
};
