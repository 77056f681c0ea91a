#include "simulate/simulation.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "job/command_line.h"
#include "job/program.h"
#include "platform/simulated/simulated_machine.h"
#include "run/codes.h"
#include "run/run_log.h"
#include "run/run_state.h"

namespace {

// The runner's own path when none is given: its file in the current directory.
std::string DefaultProgram() {
    const std::string directory = platform::CurrentDirectory();
    return directory.empty() ? std::string(OSTMERROW_RUNNER_FILE_NAME)
                             : directory + platform::kPathSeparator + OSTMERROW_RUNNER_FILE_NAME;
}

// The codes --code and --not-found gave the commands of the run being simulated, by line.
std::map<std::size_t, std::int32_t>& GivenCodes() {
    static std::map<std::size_t, std::int32_t> codes;
    return codes;
}

}  // namespace

std::optional<platform::CommandAnswer> PinnedAnswer(const SimulateOptions& options, std::size_t line,
                                                    const std::string& commandLine) {
    platform::CommandAnswer answer;
    for (const std::string& selector : options.notFound) {
        if (SelectorPicks(selector, line, commandLine)) {
            answer.notFound = true;
            return answer;
        }
    }
    for (const CodeChoice& choice : options.codes) {
        if (SelectorPicks(choice.selector, line, commandLine)) {
            answer.code = choice.code;
            return answer;
        }
    }
    return std::nullopt;
}

void SetUpMachine(const SimulateOptions& options) {
    platform::SimulatedMachine& machine = platform::Machine();
    machine = platform::SimulatedMachine{};
    machine.answerCommand = [&options](std::size_t line, const std::string& commandLine) {
        const std::optional<platform::CommandAnswer> pinned = PinnedAnswer(options, line, commandLine);
        if (!pinned) return platform::CommandAnswer{};
        GivenCodes()[line] = pinned->notFound ? platform::kInterpreterNotFoundAnswer : pinned->code;
        return *pinned;
    };
    for (const auto& value : options.registry) machine.registryValues[value.first] = value.second;
    if (options.preinstall) machine.registryKeys.insert(kMiniNTKey);
    machine.servicePresent = options.service != "missing";
    machine.serviceState =
        options.service == "running" ? platform::ServiceState::Running : platform::ServiceState::Stopped;
    machine.serviceStopPending = options.service == "stop_pending";
    machine.serviceBinary = options.serviceBinary;
    machine.restartPrivilege = !options.noRestartPrivilege;
}

RunnerArgv::RunnerArgv(const std::vector<std::string>& words) {
    for (const std::string& word : words) texts.emplace_back(word.c_str(), word.c_str() + word.size() + 1);
    for (std::vector<char>& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);
}

std::vector<std::string> RunnerWords(const SimulateOptions& options) {
    std::vector<std::string> words;
    words.push_back(options.program.empty() ? DefaultProgram() : options.program);
    words.insert(words.end(), options.words.begin(), options.words.end());
    return words;
}

namespace {

// How the run ended, with its exit code.
SimulatedRunReport CollectRun(const std::vector<std::string>& words, const RunState& run, std::uint32_t exitCode) {
    SimulatedRunReport report;
    report.words = words;
    report.exitCode = exitCode;
    platform::SimulatedMachine& machine = platform::Machine();
    report.autonomic = run.autonomic;
    report.givenCodes.swap(GivenCodes());
    report.endedAtOnce = run.endedAtOnce;
    const auto journal = machine.journals.find(machine.run.journalKey);
    if (journal != machine.journals.end()) {
        report.journalName = journal->second.name;
        report.journalBefore = &machine.run.journalBefore;
        report.journalAfter = &journal->second.bytes;
    }
    if (machine.run.restartedNow) report.restart = MachineRestart::Now;
    else if (run.delayedReboot) report.restart = MachineRestart::Pending;
    return report;
}

SimulatedRunReport RunOnce(const std::vector<std::string>& words, platform::RunOutputs outputs) {
    RunnerArgv argv(words);
    GivenCodes().clear();
    platform::StartSimulatedRun(std::move(outputs));
    RunState run;
    const std::uint32_t exitCode = RunProgram(run, argv.Count(), argv.argv.data());
    platform::FinishSimulatedRun();
    return CollectRun(words, run, exitCode);
}

// The machine as a run finds it, for a second simulation of that run. The
// argument files are not copied, only their names: the run's own record
// holds the one it maps as it found it.
struct RunStart {
    platform::SimulatedMachine machine;
    std::set<std::string> journalKeys;
};

RunStart TakeRunStart() {
    platform::SimulatedMachine& machine = platform::Machine();
    // What the last run kept of its argument file is of no use any more.
    machine.run = platform::SimulatedRun{};
    RunStart start;
    std::map<std::string, platform::SimulatedJournal> journals;
    journals.swap(machine.journals);
    for (const auto& journal : journals) start.journalKeys.insert(journal.first);
    start.machine = machine;
    journals.swap(machine.journals);
    return start;
}

// Sets the machine back to `start`: the argument file the run mapped to the
// bytes it found, or forgotten when the run read it first, so that a second
// run meets what the first met.
void ReturnToRunStart(RunStart start) {
    platform::SimulatedMachine& machine = platform::Machine();
    const auto journal = machine.journals.find(machine.run.journalKey);
    if (journal != machine.journals.end()) {
        if (start.journalKeys.count(journal->first) != 0) journal->second.bytes = machine.run.journalBefore;
        else machine.journals.erase(journal);
    }
    std::map<std::string, platform::SimulatedJournal> journals;
    journals.swap(machine.journals);
    machine = std::move(start.machine);
    journals.swap(machine.journals);
}

// How a run ended and what it left, as one text: two simulations of a run
// ended alike when their texts are equal. The argument file counts by a
// digest of its bytes.
std::string EndOfRun(const SimulatedRunReport& run) {
    std::uint64_t digest = 14695981039346656037ull;  // FNV-1a
    if (run.journalAfter != nullptr) {
        for (const char c : *run.journalAfter) digest = (digest ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    const platform::SimulatedMachine& machine = platform::Machine();
    std::string text = std::to_string(run.exitCode) + ' ' + std::to_string(static_cast<int>(run.restart)) + ' ' +
                       std::to_string(run.endedAtOnce) + ' ' + std::to_string(run.journalAfter != nullptr) + ' ' +
                       std::to_string(digest) + ' ' + std::to_string(static_cast<int>(machine.serviceState)) + ' ' +
                       std::to_string(machine.serviceStopPending) + ' ' + machine.serviceBinary;
    for (const auto& file : machine.files) {
        text += '\0' + file.first + '\0' + std::to_string(file.second.exists) + file.second.name;
    }
    return text;
}

void WriteToStandardError(const char* bytes, std::size_t size) { std::fwrite(bytes, 1, size, stderr); }

void Discard(const char*, std::size_t) {}

std::string LineText(const std::vector<char>& text, std::size_t start, std::size_t end) {
    std::size_t stop = end;
    if (stop > start && text[stop - 1] == '\r') --stop;
    return std::string(text.data() + start, stop - start);
}

}  // namespace

void VisitChangedLines(const std::vector<char>& before, const std::vector<char>& after,
                       const std::function<void(const JournalChange&)>& visit) {
    if (before.size() != after.size()) return;
    std::size_t line = 1;
    for (std::size_t start = 0; start < before.size(); ++line) {
        const void* found = std::memchr(before.data() + start, '\n', before.size() - start);
        const std::size_t end = found != nullptr
                                    ? static_cast<std::size_t>(static_cast<const char*>(found) - before.data())
                                    : before.size();
        if (std::memcmp(before.data() + start, after.data() + start, end - start) != 0) {
            visit({line, LineText(before, start, end), LineText(after, start, end)});
        }
        start = end + 1;
    }
}

std::string ExitCodeMeaning(std::uint32_t exitCode, bool autonomic, bool endedAtOnce) {
    if (endedAtOnce) return kEndedAtOnce.meaning;
    const bool pending = !autonomic && (exitCode & DelayedRebootBit) != 0;
    const ExitCodeEntry* entry = FindExitCode(pending ? exitCode & ~DelayedRebootBit : exitCode, autonomic);
    if (entry == nullptr) return "an exit code the runner does not give";
    return std::string(entry->meaning) + (pending ? ", a delayed restart pending" : "");
}

bool Simulate(const SimulateOptions& options, SimulationWriter& writer) {
    SetUpMachine(options);
    const std::vector<std::string> words = RunnerWords(options);

    // The runner enters directories; every run starts where the simulator was started.
    const std::string startDirectory = platform::CurrentDirectory();
    std::string lastJournalKey;
    bool restartsNow = false;
    bool repeatedAlike = true;
    for (int i = 0; i < options.runs && (i == 0 || restartsNow); ++i) {
        platform::ChangeDirectory(startDirectory.c_str());
        RunStart start = TakeRunStart();
        writer.BeginRun(words);
        std::size_t consoleBytes = 0;
        SimulatedRunReport run = RunOnce(
            words, {[&writer](const char* bytes, std::size_t size) { writer.Log(bytes, size); },
                    [&consoleBytes](const char*, std::size_t size) { consoleBytes += size; }, WriteToStandardError});
        writer.EndLog();
        if (consoleBytes != 0) {
            const std::string firstEnd = EndOfRun(run);
            ReturnToRunStart(std::move(start));
            platform::ChangeDirectory(startDirectory.c_str());
            run = RunOnce(
                words,
                {Discard, [&writer](const char* bytes, std::size_t size) { writer.Console(bytes, size); }, Discard});
            repeatedAlike = repeatedAlike && EndOfRun(run) == firstEnd;
        }
        writer.EndRun(run);
        restartsNow = run.restart == MachineRestart::Now;
        if (run.journalAfter != nullptr) lastJournalKey = platform::Machine().run.journalKey;
    }
    platform::ChangeDirectory(startDirectory.c_str());
    const auto journal = platform::Machine().journals.find(lastJournalKey);
    writer.End(journal != platform::Machine().journals.end() ? &journal->second.bytes : nullptr, restartsNow);
    return repeatedAlike;
}
