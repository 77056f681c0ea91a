#include "simulate/explore.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <queue>
#include <unordered_map>
#include <utility>

#include "argfile/command_record.h"
#include "argfile/section.h"
#include "argfile/step.h"
#include "job/program.h"
#include "job/run_sequence.h"
#include "platform/command_interpreter.h"
#include "platform/simulated/machine_state.h"
#include "platform/simulated/simulated_machine.h"
#include "run/codes.h"
#include "simulate/exit_code_kinds.h"
#include "simulate/simulation.h"

namespace {

// A state's text as 128 bits: two 64-bit hashes of different kinds, so
// that the known states take little room whatever their texts hold.
struct Digest {
    std::uint64_t first = 0;
    std::uint64_t second = 0;
    bool operator==(const Digest& other) const { return first == other.first && second == other.second; }
};

struct DigestHash {
    std::size_t operator()(const Digest& digest) const { return static_cast<std::size_t>(digest.first); }
};

Digest DigestOf(const std::string& text) {
    std::uint64_t fnv = 14695981039346656037ull;
    for (const char c : text) fnv = (fnv ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return {fnv, static_cast<std::uint64_t>(std::hash<std::string>()(text))};
}

void AddNumber(std::string* key, std::uint64_t number) {
    key->append(reinterpret_cast<const char*>(&number), sizeof number);
}

void AddText(std::string* key, const std::string& text) {
    AddNumber(key, text.size());
    key->append(text);
}

void AddOptionalText(std::string* key, const std::optional<std::string>& text) {
    key->push_back(text ? '+' : '-');
    if (text) AddText(key, *text);
}

// What of the run's record a later step may read: the rules, the outcome
// flags and what staging found; the options are the same in every run.
void AddRunState(std::string* key, const RunState& run) {
    for (const std::optional<std::int32_t>& slot : run.rules.slots) {
        key->push_back(slot ? '+' : '-');
        if (slot) AddNumber(key, static_cast<std::uint32_t>(*slot));
    }
    AddOptionalText(key, run.omitCodesText);
    for (const bool flag :
         {run.notSupportedOs, run.notSupportedSubSys, run.kernelModuleMissing, run.pkgMissing, run.bitlockerBlocked,
          run.txtBlocked, run.noDowngrade, run.incorrectTargetSystem, run.delayedReboot, run.noAdequateHw,
          run.notOmitFlags, run.endedAtOnce, run.logFile != platform::kNoLogFile}) {
        key->push_back(flag ? '1' : '0');
    }
    AddOptionalText(key, run.fwPath);
    AddOptionalText(key, run.execPath);
    for (const std::string& file : run.stagedFiles) AddText(key, file);
    for (const Staged staged : run.staged) AddNumber(key, static_cast<std::uint64_t>(staged));
}

void AddExits(std::string* key, int runIndex, const std::vector<std::uint32_t>& exits) {
    AddNumber(key, static_cast<std::uint64_t>(runIndex));
    for (const std::uint32_t exit : exits) AddNumber(key, exit);
}

void Discard(const char*, std::size_t) {}

// The simulated machine while the explorer uses it: its path keys
// remembered; afterwards its last run finished and the current directory
// where it was, on every way out.
class SimulatedMachineInUse {
public:
    explicit SimulatedMachineInUse(std::string startDirectory) : startDirectory_(std::move(startDirectory)) {
        platform::RememberPathKeys(true);
    }
    ~SimulatedMachineInUse() {
        platform::FinishSimulatedRun();
        platform::RememberPathKeys(false);
        platform::ChangeDirectory(startDirectory_.c_str());
    }
    SimulatedMachineInUse(const SimulatedMachineInUse&) = delete;
    SimulatedMachineInUse& operator=(const SimulatedMachineInUse&) = delete;

private:
    const std::string startDirectory_;
};

class Explorer {
public:
    Explorer(const SimulateOptions& options, Exploration* exploration)
        : options_(options),
          out_(*exploration),
          chosen_{options.notFound, options.codes},
          argv_(RunnerWords(options)),
          keptApart_{1, static_cast<std::uint32_t>(platform::InterpreterOfThisSystem().notFoundAnswer)},
          stop_([this](const SectionLine& line) { return StopBefore(line); }),
          firstPending_([this](const SectionLine&) {
              if (journal_ == nullptr) NoteRecords();
              return true;
          }) {
        out_.words = RunnerWords(options);
        out_.runs = options.runsGiven ? options.runs : kExploreRuns;
    }

    bool Run() {
        SetUpMachine(options_);
        platform::Machine().answerCommand = [this](std::size_t, const std::string& commandLine) {
            return Answer(commandLine);
        };
        startDirectory_ = platform::CurrentDirectory();
        const SimulatedMachineInUse inUse(startDirectory_);
        BootMachine();
        const Stretch first = BootRun(1, {}, platform::MachineStateKey());
        out_.start = first.node ? *first.node : AfterRun(first.exitCode, 1, {});
        out_.autonomic = run_.autonomic;
        while (!frontier_.empty() && !tooMany_) {
            const std::size_t node = frontier_.top().second;
            frontier_.pop();
            ProcessNode(node);
        }
        return !tooMany_;
    }

private:
    // A run as it stands before a command that branches.
    struct State {
        RunState run;
        JobRun job;
        platform::MachineState machine;
        std::string directory;
        std::size_t recordAt = 0;
        std::size_t started = 0;
        int runIndex = 0;
        std::vector<std::uint32_t> exits;
        /// For a rerun of the path retry: the codes the step's earlier runs
        /// of the command are given.
        std::vector<std::uint32_t> answersBefore;
    };

    // --- What the simulated interpreter answers.

    // For the command that branches, the code of each time its step runs it;
    // a pinned code; or 0 where a run goes on that the exploration no longer
    // branches. A rerun beyond the codes given is noted, with the machine
    // it meets: the step's outcome is the rerun's to decide.
    platform::CommandAnswer Answer(const std::string& commandLine) {
        if (const std::optional<platform::CommandAnswer> pinned = chosen_.Pick(currentLine_, commandLine))
            return *pinned;
        platform::CommandAnswer answer;
        if (currentLine_ != branchLine_) return answer;
        if (tries_ < answers_.size()) {
            answer.code = static_cast<std::int32_t>(answers_[tries_]);
        } else if (!rerunMachine_) {
            rerunMachine_ = platform::MachineStateKey();
        }
        ++tries_;
        return answer;
    }

    // The walk stops before each command the interpreter would run for a
    // code of its own: flag lines, skipped commands and pinned lines go on.
    // Once a rerun is waiting to branch, the walk goes no further.
    bool StopBefore(const SectionLine& line) {
        if (journal_ == nullptr) NoteRecords();
        if (rerunMachine_) return true;
        currentLine_ = LineOf(line.start);
        const PreparedCommand prepared = PrepareCommand(run_, RecordText(job_.text.data + line.start, line.length));
        if (prepared.flagCommand || prepared.skippedByMode || prepared.skippedUnderMiniNT) return false;
        if (chosen_.Pick(currentLine_, prepared.command)) return false;
        stoppedCommand_ = prepared.command;
        return true;
    }

    // --- The job's records in the argument file the runs share.

    // At the walk's first look: the records pending before any run, and
    // where each line starts.
    void NoteRecords() {
        journal_ = job_.file.view;
        lineStarts_.push_back(0);
        for (std::size_t i = 0; i < job_.text.size; ++i) {
            if (job_.text.data[i] == '\n') lineStarts_.push_back(i + 1);
        }
        ReadSectionLines(job_.text, job_.section.start, job_.section.end, [this](const SectionLine& line) {
            if (line.pending) {
                records_.push_back(line.start);
                out_.recordLines.push_back(LineOf(line.start));
            }
            return true;
        });
    }

    std::size_t LineOf(std::size_t position) const {
        return static_cast<std::size_t>(std::upper_bound(lineStarts_.begin(), lineStarts_.end(), position) -
                                        lineStarts_.begin());
    }

    // Records are started in file order: the first `started` of them, and
    // none behind. The codes written stay as the last run left them: the
    // runner never reads them.
    void MarkStarted(std::size_t started) {
        while (started_ < started) journal_[records_[started_++]] = kStatusStarted;
        while (started_ > started) journal_[records_[--started_]] = kStatusPending;
    }

    void CatchUpStarted() {
        while (started_ < records_.size() && journal_[records_[started_]] != kStatusPending) ++started_;
    }

    // --- States.

    State Saved(std::size_t recordAt, int runIndex, const std::vector<std::uint32_t>& exits,
                std::string directory) const {
        State state;
        state.run = run_;
        state.run.logFile = platform::kNoLogFile;
        state.run.journal = nullptr;
        state.run.argc = 0;
        state.run.argv = nullptr;
        state.job = job_;
        state.machine = platform::SaveMachineState();
        state.directory = std::move(directory);
        state.recordAt = recordAt;
        state.started = started_;
        state.runIndex = runIndex;
        state.exits = exits;
        return state;
    }

    // The run as `state` holds it, with the first `started` records started.
    void Restore(const State& state, std::size_t started) {
        run_ = state.run;
        job_ = state.job;
        run_.logFile = platform::RestoreMachineState(state.machine);
        run_.journal = &job_.file;
        MarkStarted(started);
        platform::ChangeDirectory(state.directory.c_str());
    }

    // The node of the command before which the walk stopped, known or new.
    ExploreTarget NodeAt(std::size_t recordAt, int runIndex, const std::vector<std::uint32_t>& exits) {
        CatchUpStarted();
        const std::string directory = platform::CurrentDirectory();
        std::string key;
        AddExits(&key, runIndex, exits);
        AddNumber(&key, recordAt);
        AddRunState(&key, run_);
        AddText(&key, platform::MachineStateKey());
        AddText(&key, directory);
        const auto known = nodeKeys_.emplace(DigestOf(key), out_.nodes.size());
        if (!known.second) return {false, known.first->second};
        ExploredNode node;
        node.run = runIndex;
        node.line = currentLine_;
        node.recordAt = recordAt;
        node.command = stoppedCommand_;
        return AddNode(std::move(node), std::make_unique<State>(Saved(recordAt, runIndex, exits, directory)));
    }

    // The node of the rerun that the path retry of the step at `parent` has
    // asked for, known or new: reruns that meet the same machine after the
    // same state share it.
    ExploreTarget RerunNode(std::size_t parent, const State& before) {
        std::string key;
        AddNumber(&key, parent);
        AddNumber(&key, answers_.size());
        AddText(&key, *rerunMachine_);
        const auto known = rerunKeys_.emplace(DigestOf(key), out_.nodes.size());
        if (!known.second) return {false, known.first->second};
        const ExploredNode& first = out_.nodes[parent];
        ExploredNode node;
        node.run = first.run;
        node.line = first.line;
        node.recordAt = first.recordAt;
        node.rerun = static_cast<int>(answers_.size());
        node.command = first.command;
        auto state = std::make_unique<State>(before);
        state->answersBefore = answers_;
        return AddNode(std::move(node), std::move(state));
    }

    // A new node, its classes those of the rules in force, waiting to be
    // explored from `state`.
    ExploreTarget AddNode(ExploredNode node, std::unique_ptr<State> state) {
        if (out_.nodes.size() >= options_.maxStates) {
            tooMany_ = true;
            return {};
        }
        node.reachedFrom = from_;
        node.lastNotZero = LastNotZero();
        for (CodeClass& codes : CodeClassesOf(state->run, keptApart_)) {
            ExploredClass tried;
            tried.codes = std::move(codes);
            node.classes.push_back(std::move(tried));
        }
        frontier_.emplace(node.recordAt, out_.nodes.size());
        out_.nodes.push_back(std::move(node));
        waiting_.push_back(std::move(state));
        return {false, out_.nodes.size() - 1};
    }

    // Every class of the node, each from the state the node was reached in.
    void ProcessNode(std::size_t node) {
        const std::unique_ptr<State> state = std::move(waiting_[node]);
        for (std::size_t c = 0; c < out_.nodes[node].classes.size() && !tooMany_; ++c) {
            Restore(*state, state->started);
            from_ = ReachedFrom{node, c};
            branchLine_ = currentLine_ = out_.nodes[node].line;
            answers_ = state->answersBefore;
            answers_.push_back(out_.nodes[node].classes[c].codes.representative);
            tries_ = 0;
            rerunMachine_.reset();
            const Stretch stretch = WalkOn(state->recordAt, state->runIndex, state->exits);
            Lookup lookup = out_.nodes[node].rerun > 0 ? Lookup::FoundByPathRetry : Lookup::FoundAtOnce;
            ExploreTarget next;
            if (rerunMachine_) {
                lookup = Lookup::PathRetry;
                next = RerunNode(node, *state);
            } else {
                // The lookup's 666 is the one code a step journals for another it was given.
                if (answers_.back() != static_cast<std::uint32_t>(CodeCommandNotFound) &&
                    std::string(journal_ + state->recordAt + kCodeFieldPosition, kCodeFieldLength) ==
                        EncodeCodeField(CodeCommandNotFound)) {
                    lookup = Lookup::NotFound;
                }
                next = stretch.node ? *stretch.node : AfterRun(stretch.exitCode, state->runIndex, state->exits);
            }
            // Set once the walk is done: it may have added nodes.
            ExploredClass& tried = out_.nodes[node].classes[c];
            tried.lookup = lookup;
            tried.next = next;
            if (lookup == Lookup::NotFound) {
                tried.outcome = OutcomeOfCode(state->run, static_cast<std::uint32_t>(CodeCommandNotFound));
            } else if (lookup != Lookup::PathRetry) {
                tried.outcome = tried.codes.outcome;
            }
        }
    }

    // The last class on the path that reaches the node or end being made
    // that sets the path apart: its code is not 0, or it is a rerun's.
    std::optional<ReachedFrom> LastNotZero() const {
        if (!from_) return std::nullopt;
        const ExploredNode& node = out_.nodes[from_->node];
        return node.classes[from_->codeClass].codes.representative != 0 || node.rerun > 0 ? from_ : node.lastNotZero;
    }

    // --- Runs.

    // The machine as a boot leaves it: a new process, nothing of the last
    // run's but what it left on the disks.
    void BootMachine() {
        platform::FinishSimulatedRun();
        platform::StartSimulatedRun({Discard, Discard, Discard});
        platform::ChangeDirectory(startDirectory_.c_str());
    }

    // Where a stretch of a run ended: before the command of a node, or at
    // the run's end with its exit code. Where a rerun waits to branch, neither
    // counts.
    struct Stretch {
        std::optional<ExploreTarget> node;
        std::uint32_t exitCode = 0;
    };

    // The rest of a stretch whose walk has ended or stopped.
    Stretch StretchEnd(const JobProgress& progress, int runIndex, const std::vector<std::uint32_t>& exits) {
        Stretch stretch;
        if (progress.stoppedAt) stretch.node = NodeAt(*progress.stoppedAt, runIndex, exits);
        else stretch.exitCode = EndJob(run_, job_, progress.runResult);
        return stretch;
    }

    // The end of a run that an omit item out of range ended at once.
    Stretch StretchEndedAtOnce() {
        Stretch stretch;
        stretch.exitCode = EndJobAtOnce(run_, job_);
        return stretch;
    }

    // The run walks on from the record at `recordAt`, which it carries out first.
    Stretch WalkOn(std::size_t recordAt, int runIndex, const std::vector<std::uint32_t>& exits) {
        std::optional<JobProgress> progress;
        try {
            progress = WalkJobOn(run_, job_, recordAt, stop_);
        } catch (const RunEndsAtOnce&) {
            if (!rerunMachine_) return StretchEndedAtOnce();
        }
        if (rerunMachine_) {
            // The records the cut walk started, so that the next restore marks them pending again.
            CatchUpStarted();
            return Stretch{};
        }
        return StretchEnd(*progress, runIndex, exits);
    }

    // Run `runIndex` from its start on the machine whose key is `machine`.
    // Every run on the same machine is the same up to its first pending
    // record, whichever that is: the run's start taken there the first time
    // is where each later run goes on from its own first pending record.
    Stretch BootRun(int runIndex, const std::vector<std::uint32_t>& exits, const std::string& machine) {
        const auto start = runStarts_.find(machine);
        // With every record started the walk may still meet a corrupted line
        // behind them: such a run is carried out whole.
        if (start != runStarts_.end() && started_ < records_.size()) {
            Restore(*start->second, started_);
            return FromRecord(records_[started_], runIndex, exits);
        }
        run_ = RunState{};
        job_ = JobRun{};
        words_ = ProgramWords{};
        Stretch stretch;
        if (!StartProgram(run_, argv_.Count(), argv_.argv.data(), &words_, &stretch.exitCode)) return stretch;
        if (!OpenJob(run_, &job_, &stretch.exitCode)) return stretch;
        std::optional<JobProgress> progress;
        try {
            progress = WalkJob(run_, job_, firstPending_);
        } catch (const RunEndsAtOnce&) {
            return StretchEndedAtOnce();
        }
        if (!progress->stoppedAt) return StretchEnd(*progress, runIndex, exits);
        CatchUpStarted();
        runStarts_.emplace(machine, std::make_unique<State>(
                                        Saved(*progress->stoppedAt, runIndex, exits, platform::CurrentDirectory())));
        return FromRecord(*progress->stoppedAt, runIndex, exits);
    }

    // The run before the pending record at `recordAt`: a node there, or the
    // walk on from it.
    Stretch FromRecord(std::size_t recordAt, int runIndex, const std::vector<std::uint32_t>& exits) {
        SectionLine line;
        line.start = recordAt;
        line.pending = true;
        const std::size_t lineFeed = FindLineFeed(job_.text, recordAt);
        line.hasLineEnd = lineFeed != kNotFound;
        line.length = RecordLength(job_.text, recordAt, lineFeed);
        if (StopBefore(line)) {
            Stretch stretch;
            stretch.node = NodeAt(recordAt, runIndex, exits);
            return stretch;
        }
        return WalkOn(recordAt, runIndex, exits);
    }

    // What follows a run that ended with `exitCode`: after a restart now, the
    // next run on the journal as this one left it, as far as the runs of a
    // path go; otherwise the job's end. Boots from the same machine are made
    // once.
    ExploreTarget AfterRun(std::uint32_t exitCode, int runIndex, std::vector<std::uint32_t> exits) {
        std::vector<Digest> boots;
        ExploreTarget target;
        for (;;) {
            CatchUpStarted();
            exits.push_back(exitCode);
            const bool restartNow =
                !run_.endedAtOnce && KindOfExitCode(exitCode, run_.autonomic) == ExitCodeKind::HardRestart;
            if (!restartNow || runIndex >= out_.runs) {
                target = EndFor(exits, restartNow);
                break;
            }
            ++runIndex;
            BootMachine();
            const std::string machine = platform::MachineStateKey();
            std::string key;
            AddExits(&key, runIndex, exits);
            AddNumber(&key, started_);
            AddText(&key, machine);
            const Digest digest = DigestOf(key);
            const auto known = boots_.find(digest);
            if (known != boots_.end()) {
                target = known->second;
                break;
            }
            boots.push_back(digest);
            const Stretch stretch = BootRun(runIndex, exits, machine);
            if (stretch.node) {
                target = *stretch.node;
                break;
            }
            exitCode = stretch.exitCode;
        }
        for (const Digest& digest : boots) boots_.emplace(digest, target);
        return target;
    }

    ExploreTarget EndFor(const std::vector<std::uint32_t>& exits, bool cut) {
        std::string key;
        AddExits(&key, 0, exits);
        AddNumber(&key, started_);
        key.push_back(cut ? '1' : '0');
        key.push_back(run_.endedAtOnce ? '1' : '0');
        const auto known = endKeys_.emplace(DigestOf(key), out_.ends.size());
        if (!known.second) return {true, known.first->second};
        ExploredEnd end;
        end.exits = exits;
        end.started = started_;
        end.cut = cut;
        end.endedAtOnce = run_.endedAtOnce;
        end.reachedFrom = from_;
        end.lastNotZero = LastNotZero();
        if (!cut && started_ == records_.size()) end.retryExit = RetryExit();
        out_.ends.push_back(std::move(end));
        return {true, out_.ends.size() - 1};
    }

    // A run on the journal as the job left it, with nothing left to run.
    std::uint32_t RetryExit() {
        BootMachine();
        branchLine_ = 0;
        RunState retry;
        RunnerArgv argv(out_.words);
        return RunProgram(retry, argv.Count(), argv.argv.data());
    }

    const SimulateOptions& options_;
    Exploration& out_;
    /// The answers the options pin: the exploration never branches on them.
    const ChosenAnswers chosen_;
    RunnerArgv argv_;
    const std::vector<std::uint32_t> keptApart_;
    const WalkStop stop_;
    /// Stops before the first pending record: where a run's start is taken.
    const WalkStop firstPending_;
    std::string startDirectory_;

    // The run being carried out.
    RunState run_;
    JobRun job_;
    ProgramWords words_;

    // The job's records in the argument file, and how many are started now.
    char* journal_ = nullptr;
    std::vector<std::size_t> records_;
    std::vector<std::size_t> lineStarts_;
    std::size_t started_ = 0;

    // The command being carried out, the one that branches and the code of
    // each time its step runs it; how often it has run in the step, and the
    // machine a rerun beyond those codes met.
    std::size_t currentLine_ = 0;
    std::size_t branchLine_ = 0;
    std::vector<std::uint32_t> answers_;
    std::size_t tries_ = 0;
    std::optional<std::string> rerunMachine_;
    std::string stoppedCommand_;
    std::optional<ReachedFrom> from_;

    std::unordered_map<Digest, std::size_t, DigestHash> nodeKeys_;
    std::unordered_map<Digest, std::size_t, DigestHash> rerunKeys_;
    std::unordered_map<Digest, ExploreTarget, DigestHash> boots_;
    /// Each run's start up to its first pending record, by the machine it starts on.
    std::unordered_map<std::string, std::unique_ptr<State>> runStarts_;
    std::unordered_map<Digest, std::size_t, DigestHash> endKeys_;
    /// The state of each node until it is explored.
    std::vector<std::unique_ptr<State>> waiting_;
    /// Nodes to explore, by their record's position: every path goes forward
    /// in the file (a rerun's node is added when its step's is explored), so
    /// each node is explored once all that leads to it is.
    std::priority_queue<std::pair<std::size_t, std::size_t>, std::vector<std::pair<std::size_t, std::size_t>>,
                        std::greater<>>
        frontier_;
    bool tooMany_ = false;
};

}  // namespace

bool Explore(const SimulateOptions& options, Exploration* exploration) {
    *exploration = Exploration{};
    Explorer explorer(options, exploration);
    return explorer.Run();
}

namespace {

// The step of each class a chain of links names, from the job's start to
// `target`: `link` is the member of nodes and ends that names the class before.
template <typename Link>
std::vector<PathStep> StepsBefore(const Exploration& exploration, const ExploreTarget& target, Link link) {
    std::vector<PathStep> steps;
    std::optional<ReachedFrom> from =
        target.end ? link(exploration.ends[target.index]) : link(exploration.nodes[target.index]);
    while (from) {
        const ExploredNode& node = exploration.nodes[from->node];
        steps.push_back({node.line, node.rerun, node.classes[from->codeClass].codes.representative});
        from = link(node);
    }
    std::reverse(steps.begin(), steps.end());
    return steps;
}

}  // namespace

std::vector<PathStep> ExamplePath(const Exploration& exploration, const ExploreTarget& target) {
    return StepsBefore(exploration, target, [](const auto& reached) { return reached.reachedFrom; });
}

std::vector<PathStep> ExampleCodesNotZero(const Exploration& exploration, const ExploreTarget& target) {
    return StepsBefore(exploration, target, [](const auto& reached) { return reached.lastNotZero; });
}

long double PathCount(const Exploration& exploration) {
    // Every class leads forward in the file, or to a rerun of its own
    // command: from the last node back, a command's reruns before it.
    std::vector<std::size_t> order(exploration.nodes.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const ExploredNode& first = exploration.nodes[a];
        const ExploredNode& second = exploration.nodes[b];
        return first.recordAt != second.recordAt ? first.recordAt > second.recordAt : first.rerun > second.rerun;
    });
    std::vector<long double> paths(exploration.nodes.size(), 0);
    const auto pathsFrom = [&](const ExploreTarget& target) -> long double {
        return target.end ? 1 : paths[target.index];
    };
    for (const std::size_t node : order) {
        for (const ExploredClass& codes : exploration.nodes[node].classes) paths[node] += pathsFrom(codes.next);
    }
    return pathsFrom(exploration.start);
}
