// The simulation: the runner's whole sequence run on the simulated machine, as
// often as the job restarts the machine at once, and what each run did.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/simulated/simulated_machine.h"
#include "simulate/simulate_options.h"

enum class MachineRestart { None, Pending, Now };

/// How one run ended, as the report shows it.
struct SimulatedRunReport {
    std::vector<std::string> words;  ///< the program path and the runner's words
    std::string journalName;         ///< the argument file as the run mapped it; empty when it did not
    /// The argument file's bytes when the run mapped it (none when it mapped
    /// none), and after the run: the simulated machine's own, valid while the
    /// run is being reported; null when it mapped none.
    std::vector<char> journalBefore;
    const std::vector<char>* journalAfter = nullptr;
    std::uint32_t exitCode = 0;
    bool autonomic = false;    ///< the style the words chose
    bool endedAtOnce = false;  ///< an omit item out of range ended the run at once
    MachineRestart restart = MachineRestart::None;
    /// The codes --code and --not-found gave the interpreter for the commands
    /// of the run, by line (a command not found: the interpreter's answer).
    std::map<std::size_t, std::int32_t> givenCodes;
};

/// Takes the report piece by piece as the simulation goes, the run log as the
/// run writes it, so that a long job's log is never held. For each run:
/// BeginRun, its whole log, EndLog, its whole console, EndRun.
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

/// The interpreter's answers --not-found and --code choose, as the machine
/// holds its own copy of them: the first not-found selector that picks a
/// command, else the first code.
struct ChosenAnswers {
    std::vector<std::string> notFound;
    std::vector<CodeChoice> codes;

    /// The answer for the command that the record on `line` hands to the
    /// interpreter; empty when no selector picks it (the command returns 0).
    std::optional<platform::CommandAnswer> Pick(std::size_t line, const std::string& commandLine) const;
    /// The picked answer, noted as given in the run's record
    /// (SimulatedRun::givenCodes); 0 when none picks the command.
    platform::CommandAnswer operator()(std::size_t line, const std::string& commandLine) const;
};

/// Sets the simulated machine up as the options describe it, holding nothing
/// of an earlier simulation and nothing of the options but its own copies.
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

/// Runs the job as the options describe and hands it to `writer`, each run
/// once: its log as it is written, what it printed once the log has ended.
/// Changes nothing on the machine; the current directory is the same
/// afterwards. What the runs write to standard error goes to the simulator's.
void Simulate(const SimulateOptions& options, SimulationWriter& writer);
