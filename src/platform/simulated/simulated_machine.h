// The simulated machine: a third implementation of platform.h, linked instead
// of the real one into the simulator only. The job code runs on it unchanged.
// It reads the real machine through the real layer's reading functions
// (real_machine.h): where the runner only reads (the argument file,
// directory listings, file existence and identity, the files a copy reads),
// and whether each of its writes would succeed; and it holds in memory
// everything a run changes: the argument file as the journal, the files the
// runs create or delete, the registry values, the agent service, the restart,
// the environment and the answers of the commands. What a run writes (its
// log, its console, its errors) is handed on as it is written. Nothing on the
// real machine is written, created, deleted, started or restarted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform {

/// What the simulated interpreter answers for one command line.
struct CommandAnswer {
    bool notFound = false;  ///< answered as a command it cannot find
    std::int32_t code = 0;  ///< the command's return code otherwise
};

/// An argument file as the simulated machine holds it: read once from the
/// real machine, then changed in memory by every run.
struct SimulatedJournal {
    std::string name;         ///< the path the job opened it by the first time
    std::vector<char> bytes;  ///< its content now
};

/// A directory entry a run created or deleted.
struct NotedFile {
    bool exists = false;  ///< created (true) or deleted (false)
    std::string name;     ///< its last part as the run spelt it
};

/// The agent service of the simulated machine.
struct SimulatedService {
    bool present = false;
    ServiceState state = ServiceState::Stopped;
    bool stopPending = false;  ///< a pending stop, reported once as StopPending
    std::string binary;        ///< the configured program path; empty: "<name>.exe"
};

/// Takes bytes a run writes, in the order written.
using OutputSink = std::function<void(const char* bytes, std::size_t size)>;

/// Where a run's output goes as the run writes it: its run log, what it
/// prints on standard output (the console) and on standard error. The log and
/// the console get what a file written in text mode would hold (on Windows a
/// CR LF for each line end), the errors the bytes as written.
struct RunOutputs {
    OutputSink log;
    OutputSink console;
    OutputSink errors;
};

/// One run on the machine, from its start as after a boot to its end: what it
/// did, which the machine keeps apart from the rest, and where its platform
/// calls stand.
struct SimulatedRun {
    RunOutputs outputs;         ///< where the run's log, console and errors go
    bool restartedNow = false;  ///< an immediate restart was started
    /// The argument file this run opened (its key in `journals`), empty when none.
    std::string journalKey;
    std::string journalPath;          ///< the argument file as the run opened it
    std::vector<char> journalBefore;  ///< its bytes when the run mapped it
    bool logOpened = false;
    std::string logKey;  ///< the run log's path key
    /// The environment as the run changed it, over the process's own.
    std::map<std::string, std::string> environment;
    /// Where the search for the record that runs stands in the argument file:
    /// the start of a line not yet looked at, and its number.
    std::size_t scanAt = 0;
    std::size_t scanLine = 1;
    std::size_t runningLine = 0;  ///< line of the record started last; 0 for none
    /// The codes the simulator's user chose for the run's commands, by line
    /// (a command not found: the interpreter's answer).
    std::map<std::size_t, std::int32_t> givenCodes;
};

struct SimulatedMachine {
    // Set up before the first run.
    /// Answers the command line that the record on `line` (1-based; 0 when not
    /// known) hands to the interpreter.
    std::function<CommandAnswer(std::size_t line, const std::string& commandLine)> answerCommand;
    /// Registry values by "KEY\NAME", key and name as given; their keys and every
    /// key above them exist. Keys are told apart without regard to case.
    std::map<std::string, std::string> registryValues;
    std::set<std::string> registryKeys;  ///< further keys that exist without values
    SimulatedService service;
    bool restartPrivilege = true;

    // Kept across runs, as a disk keeps them across a restart.
    std::map<std::string, SimulatedJournal> journals;  ///< by the path's identity
    std::map<std::string, NotedFile> files;            ///< by the path's identity

    SimulatedRun run;
};

/// The one machine every simulated platform call works on.
SimulatedMachine& Machine();

/// Starts a run on the machine as after a boot: a fresh environment, no
/// restart, nothing logged; its output goes to `outputs`.
void StartSimulatedRun(RunOutputs outputs);
/// Ends the run and gives its record, its outputs let go.
SimulatedRun FinishSimulatedRun();
/// The identity of the directory entry `path` names (real::PathIdentity), by
/// which the machine keeps files: one key whatever path names the entry.
std::string SimulatedPathKey(const std::string& path);

}  // namespace platform
