/*
 * Runs the runner's own program code inside this process against a simulated machine, and repeats
 * it while each run ends in an immediate restart and the limit allows. SetUpMachine fills the one
 * shared machine from the options before the first run; what a run leaves there is what the next
 * one finds. RunOnce starts the recording, calls RunProgram and gathers the outcome, while
 * ChosenAnswers decides what each command returns. The writer receives the log during the run, and
 * the console and the outcome after it.
 */
#include "simulate/simulation.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "job/command_line.h"
#include "job/program.h"
#include "platform/command_interpreter.h"
#include "platform/simulated/simulated_machine.h"
#include "run/run_state.h"

namespace {

// The runner's own path when none is given: its file in the current directory.
std::string DefaultProgram() {
    const std::string directory = platform::CurrentDirectory();
    // If the current directory cannot be told, the bare file name has to do.
    return directory.empty() ? std::string(OSTMERROW_RUNNER_FILE_NAME)
                             : directory + platform::kPathSeparator + OSTMERROW_RUNNER_FILE_NAME;
}

}  // namespace

// A not-found choice wins over a code for the same command, and within each list the first match
// wins. Returning nothing differs from returning a default answer: the caller records only
// commands that were really chosen.
std::optional<platform::CommandAnswer> ChosenAnswers::Pick(std::size_t line, const std::string& commandLine) const {
    platform::CommandAnswer answer;
    for (const std::string& selector : notFound) {
        if (SelectorPicks(selector, line, commandLine)) {
            answer.notFound = true;
            return answer;
        }
    }
    for (const CodeChoice& choice : codes) {
        if (SelectorPicks(choice.selector, line, commandLine)) {
            answer.code = choice.code;
            return answer;
        }
    }
    return std::nullopt;
}

platform::CommandAnswer ChosenAnswers::operator()(std::size_t line, const std::string& commandLine) const {
    const std::optional<platform::CommandAnswer> picked = Pick(line, commandLine);
    if (!picked) return platform::CommandAnswer{};
    // The report shows this code beside the journal line. A command that is not found has no code
    // of its own, so the one the command interpreter gives in that case is recorded.
    platform::Machine().run.givenCodes[line] =
        picked->notFound ? platform::InterpreterOfThisSystem().notFoundAnswer : picked->code;
    return *picked;
}

void SetUpMachine(const SimulateOptions& options) {
    platform::SimulatedMachine& machine = platform::Machine();
    // Replacing the whole machine must come first, as it wipes everything set below along with
    // what an earlier simulation left.
    machine = platform::SimulatedMachine{};
    machine.answerCommand = ChosenAnswers{options.notFound, options.codes};
    // When a value is given twice the later one stays.
    for (const auto& value : options.registry) machine.registryValues[value.first] = value.second;
    if (options.preinstall) machine.registryKeys.insert(kMiniNTKey);
    machine.service = options.service;
    machine.restartPrivilege = !options.noRestartPrivilege;
}

RunnerArgv::RunnerArgv(const std::vector<std::string>& words) {
    // Each text is copied with its terminating zero, so "ab" takes three chars. The pointers in
    // argv lead into these copies and are valid only as long as this object.
    for (const std::string& word : words) texts.emplace_back(word.c_str(), word.c_str() + word.size() + 1);
    for (std::vector<char>& text : texts) argv.push_back(text.data());
    // The list ends with a null pointer, as a C program's argv does.
    argv.push_back(nullptr);
}

std::vector<std::string> RunnerWords(const SimulateOptions& options) {
    std::vector<std::string> words;
    words.push_back(options.program.empty() ? DefaultProgram() : options.program);
    words.insert(words.end(), options.words.begin(), options.words.end());
    return words;
}

namespace {

// How the run ended, with its exit code, and what it did to its argument file.
SimulatedRunReport CollectRun(const std::vector<std::string>& words, const RunState& run, std::uint32_t exitCode,
                              platform::SimulatedRun record) {
    SimulatedRunReport report;
    report.words = words;
    report.exitCode = exitCode;
    report.autonomic = run.autonomic;
    report.givenCodes = std::move(record.givenCodes);
    report.endedAtOnce = run.endedAtOnce;
    platform::SimulatedMachine& machine = platform::Machine();
    const auto journal = machine.journals.find(record.journalKey);
    if (journal != machine.journals.end()) {
        report.journalName = journal->second.name;
        report.journalBefore = std::move(record.journalBefore);
        // Points into the shared machine and copies nothing, so it shows the journal as it is when
        // read: a run's report has to be written before the next run starts.
        report.journalAfter = &journal->second.bytes;
    }
    // A restart that has happened outranks one that is only pending.
    if (record.restartedNow) report.restart = MachineRestart::Now;
    else if (run.delayedReboot) report.restart = MachineRestart::Pending;
    return report;
}

SimulatedRunReport RunOnce(const std::vector<std::string>& words, platform::RunOutputs outputs) {
    RunnerArgv argv(words);
    platform::StartSimulatedRun(std::move(outputs));
    RunState run;
    const std::uint32_t exitCode = RunProgram(run, argv.Count(), argv.argv.data());
    // The recording is finished before CollectRun begins, since its result is an argument; only
    // then is the journal looked up.
    return CollectRun(words, run, exitCode, platform::FinishSimulatedRun());
}

// What a run prints, held until its log is in the report: in pieces of a
// fixed size, so that it takes no more memory than its length.
class HeldText {
public:
    void Append(const char* bytes, std::size_t size) {
        while (size > 0) {
            // A full piece is never extended; a new one is begun, so there is always room and the
            // loop moves on. Appending 100000 bytes to an empty text gives pieces of 65536 and
            // 34464.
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

}  // namespace

void Simulate(const SimulateOptions& options, SimulationWriter& writer) {
    SetUpMachine(options);
    const std::vector<std::string> words = RunnerWords(options);

    // The runner enters directories; every run starts where the simulator was started.
    const std::string startDirectory = platform::CurrentDirectory();
    // Leads into the machine's journals, which is why SetUpMachine must not run again inside the
    // loop.
    const std::vector<char>* lastJournal = nullptr;
    bool restartsNow = false;
    // The first run needs no restart, each later one does. With a limit of 3 and a second run that
    // does not restart, the loop ends after two.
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
        // A run without a journal leaves the one from an earlier run in place.
        if (run.journalAfter != nullptr) lastJournal = run.journalAfter;
    }
    platform::ChangeDirectory(startDirectory.c_str());
    // If a restart is still due here, only the limit can have ended the loop, so the flag doubles
    // as the answer to whether it did.
    writer.End(lastJournal, restartsNow);
}
