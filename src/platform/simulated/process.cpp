// Commands and environment of the simulated machine. No command runs: the
// simulator answers each by the record it stands on and its text. The
// environment is the process's own with the run's changes over it; a restart
// forgets the changes.
#include <cerrno>
#include <cstdlib>
#include <new>

#include "platform/simulated/simulated_machine.h"
#include "platform/simulated/simulated_parts.h"
#include "platform/words_as_given.h"

namespace platform {

namespace {

// The line of the record that runs now: the last record the run has marked
// started. The walk marks them in file order, so the search goes on where it
// stopped; before the first mark it passes over pending lines of other sections.
std::size_t RunningLine() {
    SimulatedRunParts& parts = RunParts();
    const std::vector<char>* journal = OpenJournalBytes();
    if (journal == nullptr) return 0;
    const auto started = [&](std::size_t index) { return (*journal)[parts.pendingLines[index].first] != '0'; };
    std::size_t index = parts.nextPending;
    const std::size_t count = parts.pendingLines.size();
    if (parts.runningLine == 0) {
        while (index < count && !started(index)) ++index;
    }
    while (index < count && started(index)) {
        parts.runningLine = parts.pendingLines[index].second;
        ++index;
    }
    parts.nextPending = index;
    return parts.runningLine;
}

}  // namespace

// The words are the ones the simulator was asked to run, exactly as given.
int ReadCommandLine(int argc, char** argv, CommandLineWords* line) { return WordsAsGiven(argc, argv, line); }

// Nothing is written to a real file.
void LetWritesFailAtFileSizeLimit() {}

int RunCommandLine(const char* commandLine, int* startError) {
    *startError = 0;
    const SimulatedMachine& machine = Machine();
    const std::size_t line = RunningLine();
    const CommandAnswer answer = machine.answerCommand ? machine.answerCommand(line, commandLine) : CommandAnswer{};
    return answer.notFound ? kInterpreterNotFoundAnswer : answer.code;
}

bool GetEnvironmentValue(const char* name, std::string* value) {
    const auto& changed = RunParts().environment;
    const auto found = changed.find(name);
    if (found != changed.end()) {
        *value = found->second;
        return true;
    }
    const char* real = std::getenv(name);
    if (real == nullptr) return false;
    *value = real;
    return true;
}

int PutEnvironmentEntry(const std::string& entry) {
    const std::size_t equals = entry.find('=');
    if (equals == std::string::npos || equals == 0) return EINVAL;
    RunParts().environment[entry.substr(0, equals)] = entry.substr(equals + 1);
    return 0;
}

}  // namespace platform
