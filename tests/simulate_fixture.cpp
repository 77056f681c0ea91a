// The simulator's black-box fixture.
#include "simulate_fixture.h"

#include <algorithm>

namespace {

const char kDateLine[] = "**       Ostmerrow Log ";

// The lines of standard error that the runner writes itself (among them the
// log's error lines when it has no log); the commands, which a simulation
// never runs, write the rest.
std::string RunnersOwnLines(const std::string& errors) {
    std::string own;
    for (std::size_t at = 0; at < errors.size();) {
        std::size_t end = errors.find('\n', at);
        // The line keeps its newline; a last line without one ends at the end of the text, which
        // also ends the loop.
        end = end == std::string::npos ? errors.size() : end + 1;
        const std::string line = errors.substr(at, end - at);
        if (line.rfind("Ostmerrow: ", 0) == 0 || line.rfind("strtoul: ", 0) == 0 || line.rfind("ERROR ", 0) == 0) {
            own += line;
        }
        at = end;
    }
    return own;
}

}  // namespace

namespace {

// The log with each block of "Keep" lines in one order: the order the system
// lists a directory in, which a simulation cannot know for the files a run
// created there (the run log in the directory it stages from).
std::string WithKeptFilesSorted(const std::string& log) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < log.size();) {
        std::size_t end = log.find('\n', at);
        end = end == std::string::npos ? log.size() : end + 1;
        lines.push_back(log.substr(at, end - at));
        at = end;
    }
    const auto kept = [](const std::string& line) { return line.rfind("Keep ", 0) == 0; };
    for (auto first = lines.begin(); first != lines.end();) {
        // On a line that is not "Keep", last equals first, the sort has nothing to do and the walk
        // moves on by one. For "Keep b", "Keep a", "x" the first two are swapped and the walk goes
        // on behind "x". Blocks apart from each other are never mixed.
        auto last = std::find_if_not(first, lines.end(), kept);
        std::sort(first, last);
        first = last == lines.end() ? last : last + 1;
    }
    std::string sorted;
    for (const std::string& line : lines) sorted += line;
    return sorted;
}

}  // namespace

std::string WithoutDate(std::string log) {
    log = WithoutCarriageReturns(log);
    for (std::size_t at = log.find(kDateLine); at != std::string::npos; at = log.find(kDateLine, at + 1)) {
        const std::size_t end = log.find('\n', at);
        // The count is the distance from the end of the header text to the newline, which stays in
        // place. The sizeof includes the closing zero, hence the 1 in both terms. A header on an
        // unfinished last line is replaced up to the end of the log.
        log.replace(at + sizeof kDateLine - 1,
                    end == std::string::npos ? std::string::npos : end - at - sizeof kDateLine + 1, "<date>");
    }
    return log;
}

std::string SimulateTest::SimulatePath() {
    return (fs::path(ProgramPath()).parent_path() / OSTMERROW_SIMULATE_FILE).string();
}

std::vector<SimulateTest::RealRun> SimulateTest::RunRealRunner(const std::string& words, int mostRuns,
                                                               const std::string& logFile) {
    // This comes before the first run, so that TakeRestarts counts only what these runs start.
    RecordRestarts();
    std::vector<RealRun> realRuns;
    // The log may already hold blocks of earlier runs; the size read so far marks where the next
    // run's block begins.
    std::size_t logRead = ReadFile(logFile).size();
    for (int i = 0; i < mostRuns; ++i) {
        const Run real = RunProgram(startedThrough_ + ProgramPath(), words);
        const std::string log = ReadFile(logFile);
        // TakeRestarts uses up the record, so it is called exactly once for each run. The min
        // avoids an exception from substr if the log is now shorter than before.
        realRuns.push_back({log.substr(std::min(logRead, log.size())), real.exitCode, TakeRestarts() > 0, real.errors});
        logRead = log.size();
        // A run without a restart ends the job; mostRuns bounds one that restarts every time.
        if (!realRuns.back().restarted) break;
    }
    return realRuns;
}

JsonValue SimulateTest::Simulate(const std::string& options, const std::string& words, std::string* errors) {
    const Run run = RunProgram(startedThrough_ + SimulatePath(), "--format=json " + options + " -- " + words);
    // A failed check here does not stop the test, because the fatal ASSERT forms need a function
    // that returns void.
    EXPECT_EQ(run.exitCode, 0u) << run.errors;
    if (errors != nullptr) *errors = run.errors;
    const JsonValue report = JsonValue::Parse(run.output);
    EXPECT_EQ(report.kind, JsonValue::Kind::Object) << run.output;
    return report;
}

void SimulateTest::ExpectSameRuns(const JsonValue& simulated, const std::vector<RealRun>& realRuns, bool autonomic,
                                  const std::string& journal, const std::string& context) {
    const std::vector<JsonValue>& runs = simulated["runs"].items;
    for (std::size_t i = 0; i < realRuns.size(); ++i) {
        const RealRun& real = realRuns[i];
        const std::string where = context + "run " + std::to_string(i + 1);
        // The ASSERT leaves the function before runs[i] could reach past the simulated runs; the
        // journal is then not compared either.
        ASSERT_LT(i, runs.size()) << where;
        const JsonValue& run = runs[i];
        EXPECT_EQ(WithKeptFilesSorted(WithoutDate(run["log"].text)), WithKeptFilesSorted(WithoutDate(real.log)))
            << where;
        const auto exitCode = static_cast<std::uint32_t>(static_cast<std::uint64_t>(run["exitCode"].number));
        EXPECT_EQ(ProcessExitCode(exitCode), real.exitCode) << where;
        EXPECT_EQ(run["restart"].text == "now", real.restarted) << where;
        if (!autonomic && !real.restarted) {
            // The bit is looked up in the simulated code because a host process passes on only the
            // low byte: 0x100003 would arrive as 3. Autonomic runs and runs that restarted are
            // left out of this check.
            EXPECT_EQ(run["restart"].text == "pending", (exitCode & 0x100000) != 0) << where;
        }
        if (!real.restarted) {
            // The real series ends here, so the simulator must end at the same run: if only the
            // second run does not restart, i is 1 and there must be 2 simulated runs. When the
            // real series stops at its run limit with a restart, further simulated runs are
            // accepted.
            EXPECT_EQ(runs.size(), i + 1) << where;
        }
    }
    // The file is read only now, so it must still be as the last real run left it.
    if (journal.empty()) EXPECT_EQ(simulated["journal"].kind, JsonValue::Kind::Null) << context;
    else EXPECT_EQ(simulated["journal"].text, ReadFile(journal)) << context;
}

JsonValue SimulateTest::ExpectSimulatedAsRun(const std::string& options, const std::string& words,
                                             const std::string& journal, const std::string& log) {
    std::string errors;
    // The simulation has to come first: it needs the job in its starting state, and the real runs
    // change the argument file and the log.
    const JsonValue simulated = Simulate("--program " + ProgramPath() + " " + options, words, &errors);
    const std::vector<RealRun> realRuns = RunRealRunner(words, 10, log);
    std::string realErrors;
    // One simulation covers the whole series, so the lines of all real runs are joined in order
    // before they are compared with its standard error, which is taken unfiltered.
    for (const RealRun& real : realRuns) realErrors += RunnersOwnLines(real.errors);
    const std::string context = words + "\n";
    EXPECT_EQ(errors, realErrors) << context;
    ExpectSameRuns(simulated, realRuns, words.find("autonomic") != std::string::npos, journal, context);
    return simulated;
}
