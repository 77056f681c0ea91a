// What the simulated platform's files share beside the machine itself.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/simulated/simulated_machine.h"

namespace platform {

/// Hands `bytes` to `sink` as a stream in text mode writes them to its file.
void HandOnAsText(const OutputSink& sink, std::string_view bytes);

/// The bytes of the argument file the run opened, as the machine holds
/// them; null when it opened none or they are not read yet.
std::vector<char>* FindRunJournal();

/// The run log as `run` holds it: kNoLogFile until the run has opened it.
LogFile RunLogOf(const SimulatedRun& run);

/// 0 when a run may open the file `path` (identity `key`) for writing, as
/// the system would let the runner: not a file the run holds, and for a file
/// no run changed what `refusalOfExisting` says of the real one (which covers
/// a missing file too). Otherwise the error code, also as the last error.
int WriteRefusal(const std::string& key, const char* path, int (*refusalOfExisting)(const char*));
/// Notes the file `path` (identity `key`) as created by the run.
void NoteCreated(const std::string& key, const char* path);

/// True when the file of identity `key` is the program of the agent service
/// while it runs, and the build's service keeps its program open meanwhile.
bool HeldByRunningService(const std::string& key);

}  // namespace platform
