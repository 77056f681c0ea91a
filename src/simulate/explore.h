// The explorer: every way a job can go, run after run. At each command the
// job would run, it takes the classes of codes the rules then in force treat
// alike, gives each class's representative to the runner's own command step
// on the simulated machine, and follows each outcome: the walk goes on, a
// restart now starts the next run from the journal as the walk left it, the
// job ends. Where the step runs the command again (the suite's path retry),
// the rerun's code is explored the same way. Points of the job that paths
// reach in the same state are explored once, so that the cost grows with the
// distinct states, not with the paths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "simulate/code_classes.h"
#include "simulate/simulate_options.h"

/// A node or an end of the exploration.
struct ExploreTarget {
    bool end = false;
    std::size_t index = 0;  ///< into Exploration::nodes or Exploration::ends
};

/// Where a node or an end was first reached from: a class of a node.
struct ReachedFrom {
    std::size_t node = 0;
    std::size_t codeClass = 0;
};

/// What the runner's command lookup made of a class's code (only 1 and the
/// interpreter's not-found answer are looked up; every other code stands).
enum class Lookup {
    FoundAtOnce,       ///< the command's own code stands
    PathRetry,         ///< not found: the suite's path retry runs the command again, the next node
    FoundByPathRetry,  ///< the code the path retry's rerun gave stands
    NotFound,          ///< no program found, nor by the path retry where it ran: the rules saw 666
};

/// A class of codes at a command and where it leads.
struct ExploredClass {
    CodeClass codes;
    ExploreTarget next;
    Lookup lookup = Lookup::FoundAtOnce;
    /// What the rules did with the code they saw; where the path retry runs
    /// the command again, nothing yet: the rerun's code decides.
    ClassOutcome outcome;
};

/// A command of the job as one path reaches it: the same record in another
/// state (another run, other rules) is another node, and so is each rerun of
/// its step's path retry.
struct ExploredNode {
    int run = 0;  ///< from 1
    /// Which time the step runs the command: 0 the first, 1 and on the
    /// reruns of the suite's path retry.
    int rerun = 0;
    std::size_t line = 0;      ///< of its record, from 1
    std::size_t recordAt = 0;  ///< the record's position in the argument file
    std::string command;       ///< as the interpreter gets it
    std::vector<ExploredClass> classes;
    std::optional<ReachedFrom> reachedFrom;  ///< none for the job's first node
    /// The last class on that path that sets it apart (ExampleCodesNotZero), if any.
    std::optional<ReachedFrom> lastNotZero;
};

/// One way the job ends.
struct ExploredEnd {
    std::vector<std::uint32_t> exits;  ///< each run's exit code, in order
    std::size_t started = 0;           ///< how many of the job's records have been started
    /// The --runs limit cut the path after a run that restarts the machine
    /// now: the job would go on.
    bool cut = false;
    bool endedAtOnce = false;  ///< the last run ended at once (an omit item out of range)
    /// The exit code of a retry with the same file, where the job left
    /// nothing to run (a retry runs no command then).
    std::optional<std::uint32_t> retryExit;
    std::optional<ReachedFrom> reachedFrom;
    std::optional<ReachedFrom> lastNotZero;
};

struct Exploration {
    std::vector<std::string> words;  ///< the program path and the runner's words
    int runs = 0;                    ///< the runs of one path at most
    bool autonomic = false;          ///< the style the words choose
    ExploreTarget start;
    std::vector<ExploredNode> nodes;
    std::vector<ExploredEnd> ends;
    /// The lines of the job's records pending before its first run, in order.
    std::vector<std::size_t> recordLines;
};

/// Explores the job as the options describe it (--code and --not-found pin
/// the lines they pick). Changes nothing on the machine; the current
/// directory is the same afterwards. False when the job has more distinct
/// states than options.maxStates: the exploration stopped there.
bool Explore(const SimulateOptions& options, Exploration* exploration);

/// A code a path gives a command: the line of its record, which time its
/// step runs it (ExploredNode::rerun) and the code.
struct PathStep {
    std::size_t line = 0;
    int rerun = 0;
    std::uint32_t code = 0;
    bool operator==(const PathStep& other) const {
        return line == other.line && rerun == other.rerun && code == other.code;
    }
};

/// The codes of the path that first reached `target`, from the job's start.
std::vector<PathStep> ExamplePath(const Exploration& exploration, const ExploreTarget& target);
/// What sets the same path apart, every other command on it being given 0:
/// its codes that are not 0, and every code a path retry's rerun was given.
std::vector<PathStep> ExampleCodesNotZero(const Exploration& exploration, const ExploreTarget& target);
/// How many paths lead from the start to an end, as a floating number: they
/// may be more than any integer holds.
long double PathCount(const Exploration& exploration);
