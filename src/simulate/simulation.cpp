#include "simulate/simulation.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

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

// A machine as the options describe it, holding nothing of an earlier simulation.
void SetUpMachine(const SimulateOptions& options) {
    platform::SimulatedMachine& machine = platform::Machine();
    machine = platform::SimulatedMachine{};
    machine.answerCommand = [&options](std::size_t line, const std::string& commandLine) {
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
                break;
            }
        }
        return answer;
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

// How the run ended, with its exit code.
SimulatedRunReport CollectRun(const std::vector<std::string>& words, const RunState& run, std::uint32_t exitCode) {
    SimulatedRunReport report;
    report.words = words;
    report.exitCode = exitCode;
    platform::SimulatedMachine& machine = platform::Machine();
    report.autonomic = run.autonomic;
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

// Each run gets words of its own: the runner keeps pointers into them.
SimulatedRunReport RunOnce(const std::vector<std::string>& words, platform::RunOutputs outputs) {
    std::vector<std::vector<char>> texts;
    for (const std::string& word : words) texts.emplace_back(word.c_str(), word.c_str() + word.size() + 1);
    std::vector<char*> argv;
    for (std::vector<char>& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);

    platform::StartSimulatedRun(std::move(outputs));
    RunState run;
    const std::uint32_t exitCode = RunProgram(run, static_cast<int>(words.size()), argv.data());
    platform::FinishSimulatedRun();
    return CollectRun(words, run, exitCode);
}

// What a run prints, held until its log is in the report: in pieces of a
// fixed size, so that it takes no more memory than its length.
class HeldText {
public:
    void Append(const char* bytes, std::size_t size) {
        while (size > 0) {
            if (pieces_.empty() || pieces_.back().size() == kPieceSize) {
                pieces_.emplace_back();
                pieces_.back().reserve(kPieceSize);
            }
            std::string& piece = pieces_.back();
            const std::size_t taken = std::min(size, kPieceSize - piece.size());
            piece.append(bytes, taken);
            bytes += taken;
            size -= taken;
        }
    }
    /// Hands the text to `take`, piece by piece, in the order appended.
    template <typename Take>
    void HandOn(Take take) const {
        for (const std::string& piece : pieces_) take(piece.data(), piece.size());
    }

private:
    static constexpr std::size_t kPieceSize = 65536;
    std::vector<std::string> pieces_;
};

void WriteToStandardError(const char* bytes, std::size_t size) { std::fwrite(bytes, 1, size, stderr); }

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

void Simulate(const SimulateOptions& options, SimulationWriter& writer) {
    SetUpMachine(options);
    std::vector<std::string> words;
    words.push_back(options.program.empty() ? DefaultProgram() : options.program);
    words.insert(words.end(), options.words.begin(), options.words.end());

    // The runner enters directories; every run starts where the simulator was started.
    const std::string startDirectory = platform::CurrentDirectory();
    std::string lastJournalKey;
    bool restartsNow = false;
    for (int i = 0; i < options.runs && (i == 0 || restartsNow); ++i) {
        platform::ChangeDirectory(startDirectory.c_str());
        writer.BeginRun(words);
        // The log goes into the report as the run writes it; the console,
        // which the report shows after the log, waits for it.
        HeldText console;
        const SimulatedRunReport run =
            RunOnce(words, {[&writer](const char* bytes, std::size_t size) { writer.Log(bytes, size); },
                            [&console](const char* bytes, std::size_t size) { console.Append(bytes, size); },
                            WriteToStandardError});
        writer.EndLog();
        console.HandOn([&writer](const char* bytes, std::size_t size) { writer.Console(bytes, size); });
        writer.EndRun(run);
        restartsNow = run.restart == MachineRestart::Now;
        if (run.journalAfter != nullptr) lastJournalKey = platform::Machine().run.journalKey;
    }
    platform::ChangeDirectory(startDirectory.c_str());
    const auto journal = platform::Machine().journals.find(lastJournalKey);
    writer.End(journal != platform::Machine().journals.end() ? &journal->second.bytes : nullptr, restartsNow);
}
