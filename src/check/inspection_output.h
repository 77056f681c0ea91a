// What an inspection hands over: its findings, and its plan of what the
// runner does with each line of the command section.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "check/finding.h"

/// What the runner does with one line of the command section.
enum class PlanAction {
    Run,             ///< the command runs
    SkipByMode,      ///< marked and skipped: the prefix belongs to the other mode
    SkipPreinstall,  ///< marked and skipped in a preinstallation environment
    Started,         ///< started in an earlier run: never run again
    Flag,            ///< a flag command: rules or an agent operation
};
/// "run", "skip-mode", "skip-preinstall", "started" or "flag".
const char* PlanActionWord(PlanAction action);

struct PlanEntry {
    std::size_t line = 0;
    PlanAction action = PlanAction::Run;
    std::string command;  ///< the command as the runner has it; the flag text of a flag command
    /// The rules in force when the step's code is evaluated, in words; empty
    /// for steps that are not evaluated (flag commands, started records).
    std::string rules;
    /// For a step behind a record that can restart the machine, when the run
    /// that follows such a restart evaluates it under other rules: the line of
    /// the nearest such record above it, and those rules in words.
    std::size_t restartLine = 0;
    std::string rulesAfterRestart;
};

struct CheckReport {
    std::vector<Finding> findings;  ///< in the order of their position
    std::vector<PlanEntry> plan;
};

/// Takes the findings (in the order of their position) and the plan entries
/// (in file order) one at a time as the inspection makes them; either may be
/// left empty to pass them over. Nothing of a large file's report is held.
struct InspectionSink {
    std::function<void(const Finding&)> finding;
    std::function<void(const PlanEntry&)> plan;
};
