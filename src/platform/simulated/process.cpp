// Commands and environment of the simulated machine. No command runs: the
// simulator answers each by the record it stands on and its text. The
// environment is the process's own with the run's changes over it; a restart
// forgets the changes.
#include <cerrno>
#include <cstring>
#include <new>

#include "platform/command_interpreter.h"
#include "platform/real_machine.h"
#include "platform/simulated/simulated_machine.h"
#include "platform/simulated/simulated_parts.h"
#include "platform/words_as_given.h"

namespace platform {

namespace {

// The line of the record that runs now: the last record the run has marked
// started of those pending when it mapped the argument file. The walk marks
// them in file order, so the scan goes on where it stopped; before the first
// mark it passes over pending lines of other sections.
std::size_t RunningLine() {
    SimulatedRun& run = Machine().run;
    const std::vector<char>* journal = FindRunJournal();
    if (journal == nullptr) return 0;
    const std::vector<char>& before = run.journalBefore;
    while (run.scanAt < before.size()) {
        if (before[run.scanAt] == '0') {
            if ((*journal)[run.scanAt] != '0') run.runningLine = run.scanLine;
            else if (run.runningLine != 0) break;
        }
        const void* lineFeed = std::memchr(before.data() + run.scanAt, '\n', before.size() - run.scanAt);
        run.scanAt = lineFeed != nullptr
                         ? static_cast<std::size_t>(static_cast<const char*>(lineFeed) - before.data()) + 1
                         : before.size();
        ++run.scanLine;
    }
    return run.runningLine;
}

}  // namespace

// The words are the ones the simulator was asked to run, exactly as given.
int ReadCommandLine(int argc, char** argv, CommandLineWords* line) { return WordsAsGiven(argc, argv, line); }

// Nothing is written to a real file.
void LetWritesFailAtFileSizeLimit() {}

// A line the system would not start gives what the runner gets: -1 and why.
int RunCommandLine(const char* commandLine, int* startError) {
    *startError = real::CommandLineStartError(commandLine);
    if (*startError != 0) return -1;
    const SimulatedMachine& machine = Machine();
    const std::size_t line = RunningLine();
    const CommandAnswer answer = machine.answerCommand ? machine.answerCommand(line, commandLine) : CommandAnswer{};
    return answer.notFound ? InterpreterOfThisSystem().notFoundAnswer : answer.code;
}

bool GetEnvironmentValue(const char* name, std::string* value) {
    const auto& changed = Machine().run.environment;
    const auto found = changed.find(name);
    if (found != changed.end()) {
        *value = found->second;
        return true;
    }
    return real::EnvironmentValue(name, value);
}

int PutEnvironmentEntry(const std::string& entry) {
    const std::size_t equals = entry.find('=');
    if (equals == std::string::npos || equals == 0) return EINVAL;
    Machine().run.environment[entry.substr(0, equals)] = entry.substr(equals + 1);
    return 0;
}

}  // namespace platform
