// What the simulated platform's files share beside the machine itself.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/simulated/simulated_machine.h"

namespace platform {

/// The state of one run that only the platform calls use.
struct SimulatedRunParts {
    std::string journalPath;  ///< the argument file as the run opened it
    bool logOpened = false;
    std::string logKey;  ///< the run log's path key
    RunOutputs outputs;  ///< where the run's log, console and errors go
    /// The environment as the run changed it, over the process's own.
    std::map<std::string, std::string> environment;
    /// Where the search for the record that runs stands in the argument file:
    /// the start of a line not yet looked at, and its number.
    std::size_t scanAt = 0;
    std::size_t scanLine = 1;
    std::size_t runningLine = 0;  ///< line of the record started last; 0 for none
};

SimulatedRunParts& RunParts();

/// Hands `bytes` to `sink` as a stream in text mode writes them to its file.
void HandOnAsText(const OutputSink& sink, std::string_view bytes);

/// The journal the run has mapped, or null.
std::vector<char>* OpenJournalBytes();

/// 0 when a run may open the file `path` (identity `key`) for writing, as
/// the system would let the runner: not a file the run holds, and for a file
/// no run changed what `refusalOfExisting` says of the real one (which covers
/// a missing file too). Otherwise the error code, also as the last error.
int WriteRefusal(const std::string& key, const char* path, int (*refusalOfExisting)(const char*));
/// Notes the file `path` (identity `key`) as created by the run.
void NoteCreated(const std::string& key, const char* path);

}  // namespace platform
