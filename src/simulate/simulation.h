// The simulation: the runner's whole sequence run on the simulated machine, as
// often as the job restarts the machine at once, and what each run did.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/simulated/simulated_machine.h"
#include "simulate/simulate_options.h"

/// A journal line a run changed.
struct JournalChange {
    std::size_t line = 0;  ///< 1-based
    std::string before;    ///< without its line end
    std::string after;
};

enum class MachineRestart { None, Pending, Now };

/// How one run ended, as the report shows it. The journal texts are the
/// simulated machine's own, valid while the run is being reported.
struct SimulatedRunReport {
    std::vector<std::string> words;  ///< the program path and the runner's words
    std::string journalName;         ///< the argument file as the run mapped it; empty when it did not
    /// The argument file's bytes when the run mapped it and after the run;
    /// both null when it mapped none.
    const std::vector<char>* journalBefore = nullptr;
    const std::vector<char>* journalAfter = nullptr;
    std::uint32_t exitCode = 0;
    bool autonomic = false;    ///< the style the words chose
    bool endedAtOnce = false;  ///< an omit item out of range ended the run at once
    MachineRestart restart = MachineRestart::None;
    /// The codes --code and --not-found gave the interpreter for the commands
    /// of the run, by line (a command not found: the interpreter's answer).
    std::map<std::size_t, std::int32_t> givenCodes;
};

/// Takes the report piece by piece as the simulation goes, the run log and the
/// console as the run writes them, so that no part of a long job's report is
/// held. For each run: BeginRun, its whole log, EndLog, its whole console,
/// EndRun.
class SimulationWriter {
public:
    virtual ~SimulationWriter() = default;
    /// A run begins: the program path and the runner's words.
    virtual void BeginRun(const std::vector<std::string>& words) = 0;
    /// The next bytes of the run log.
    virtual void Log(const char* bytes, std::size_t size) = 0;
    /// The log has ended.
    virtual void EndLog() = 0;
    /// The next bytes the run printed.
    virtual void Console(const char* bytes, std::size_t size) = 0;
    /// The run has ended.
    virtual void EndRun(const SimulatedRunReport& run) = 0;
    /// The end: the argument file's bytes after the last run (null when no
    /// run mapped it), and whether the --runs limit stopped a job that would
    /// go on after the restart its last run started.
    virtual void End(const std::vector<char>* journal, bool stoppedByLimit) = 0;
};

/// The answer --not-found or --code gives for the command that the record on
/// `line` hands to the interpreter: the first not-found selector that picks
/// it, else the first code; empty when none picks it (the command returns 0).
std::optional<platform::CommandAnswer> PinnedAnswer(const SimulateOptions& options, std::size_t line,
                                                    const std::string& commandLine);
/// Sets the simulated machine up as the options describe it, holding nothing
/// of an earlier simulation.
void SetUpMachine(const SimulateOptions& options);
/// The runner's program path and words as the options give them.
std::vector<std::string> RunnerWords(const SimulateOptions& options);

/// Words as a run's argv: each run gets texts of its own, as the runner
/// keeps pointers into them.
struct RunnerArgv {
    explicit RunnerArgv(const std::vector<std::string>& words);
    RunnerArgv(const RunnerArgv&) = delete;
    RunnerArgv& operator=(const RunnerArgv&) = delete;
    int Count() const { return static_cast<int>(argv.size()) - 1; }
    std::vector<std::vector<char>> texts;
    std::vector<char*> argv;  ///< into `texts`, then a null pointer
};

/// Runs the job as the options describe and hands it to `writer`. Changes
/// nothing on the machine; the current directory is the same afterwards.
/// What the runs write to standard error goes to the simulator's.
///
/// A run that prints is simulated twice from the same start, its log handed
/// on the first time and its console the second, as both are written at once.
/// False when a second time did not end as the first (the real machine
/// changed meanwhile): that run's log and console may not belong together.
bool Simulate(const SimulateOptions& options, SimulationWriter& writer);

/// Hands each line that differs between two texts of the same size to
/// `visit`, in order: its number from 1, and both forms without their line end.
void VisitChangedLines(const std::vector<char>& before, const std::vector<char>& after,
                       const std::function<void(const JournalChange&)>& visit);

/// The exit code in words, for the style the run had and whether an omit
/// item out of range ended it at once.
std::string ExitCodeMeaning(std::uint32_t exitCode, bool autonomic, bool endedAtOnce);
