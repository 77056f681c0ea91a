// The explorer against the runner, on every job of examples/installers/: each
// row of the explorer's decision table is given to the real runner, on the
// path that first reaches its node and then with the first class of every
// node behind it, run after run across the restarts. Each run's exit code, the
// restarts, and the records left pending must be the explorer's end for that
// path.
//
// The rows are every class of every node; where starting a process is dear
// (under Wine about a fifth of a second, and every class of every node would
// take minutes) the rows of the decision table: the classes of each distinct
// table of a command (the nodes of one line whose classes do the same share
// it, as in the text report), one of the classes that do the same and lead to
// the same node or end.
//
// The job's commands are replaced by commands that end with the codes of the
// path; the suite's tools (Quorlix...) keep their program, a copy of the probe
// that lies where the path says the interpreter finds it: on PATH for a code
// it gave at once, in the suite's directory that the registry names for the
// path retry's rerun, nowhere for 1 and the not-found answer. The job is
// explored on the machine of those answers: the registry names the suite's
// directory, and no program lies there or on PATH.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <optional>
#include <queue>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "simulate_build.h"
#include "simulate_fixture.h"

namespace {

const char kRecordStart[] = "0 000 ";
const char kFlagWord[] = "flag";
const char kSuitePrefix[] = "Quorlix";

// The examples' folder names, in order.
std::vector<std::string> ExampleJobs() {
    std::vector<std::string> jobs;
    for (const auto& entry : fs::directory_iterator(fs::path(OSTMERROW_SOURCE_DIR) / "examples" / "installers")) {
        if (entry.is_directory()) jobs.push_back(entry.path().filename().string());
    }
    std::sort(jobs.begin(), jobs.end());
    return jobs;
}

// The argument file's lines, without their CR LF.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

std::uint32_t Code(const JsonValue& number) {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(number.number));
}

// A code of the class that a command of this build gives back whole: its
// representative, else the lowest code of a range where the build carries it
// (the codes carried whole are the lowest ones); none where the build
// carries none of the class.
std::optional<std::uint32_t> CodeGivenBack(const JsonValue& codeClass) {
    const std::uint32_t representative = Code(codeClass["code"]);
    if (GivenBackWhole(representative)) return representative;
    for (const JsonValue& range : codeClass["ranges"].items) {
        if (GivenBackWhole(Code(range.items[0]))) return Code(range.items[0]);
    }
    return std::nullopt;
}

// A class of a node on a path, and the code the command is given for it.
struct Step {
    std::size_t node = 0;  // the node's id
    std::size_t codeClass = 0;
    std::uint32_t code = 0;
};

// The explorer's decision graph, and the path that first reaches each node
// over classes whose codes this build's commands give back.
class DecisionGraph {
public:
    explicit DecisionGraph(const JsonValue& graph) {
        for (const JsonValue& node : graph["nodes"].items) nodes_[Id(node)] = &node;
        for (const JsonValue& end : graph["ends"].items) ends_[Id(end)] = &end;
        const std::size_t start = Id(graph["start"]);
        if (!IsEnd(start)) pathTo_[start] = {};
        std::queue<std::size_t> waiting;
        waiting.push(start);
        for (; !waiting.empty(); waiting.pop()) {
            if (IsEnd(waiting.front())) continue;
            const JsonValue& node = Node(waiting.front());
            for (std::size_t c = 0; c < node["classes"].items.size(); ++c) {
                const std::optional<Step> step = StepOf(waiting.front(), c);
                const std::size_t next = Id(node["classes"].items[c]["next"]);
                if (!step || IsEnd(next) || pathTo_.count(next) > 0) continue;
                pathTo_[next] = pathTo_[waiting.front()];
                pathTo_[next].push_back(*step);
                waiting.push(next);
            }
        }
    }

    const JsonValue& Node(std::size_t id) const { return *nodes_.at(id); }
    const JsonValue& End(std::size_t id) const { return *ends_.at(id); }
    bool IsEnd(std::size_t id) const { return ends_.count(id) > 0; }

    /// The rows to run, as node id and class: every class of every node; or
    /// the rows of the decision table: the classes of the first node of each
    /// command's variant (the nodes of one line and rerun whose classes do
    /// the same), one of those that do the same and lead to the same node or end.
    std::vector<std::pair<std::size_t, std::size_t>> Rows(bool decisionTable) const {
        std::vector<std::pair<std::size_t, std::size_t>> rows;
        std::set<std::string> variants;
        for (const auto& [id, node] : nodes_) {
            std::string variant = std::to_string(Id((*node)["line"])) + " " + std::to_string(Id((*node)["rerun"]));
            for (const JsonValue& codeClass : (*node)["classes"].items) {
                variant += " " + Outcome(codeClass) + RangesOf(codeClass);
            }
            if (decisionTable && !variants.insert(variant).second) continue;
            std::set<std::string> outcomes;
            for (std::size_t c = 0; c < (*node)["classes"].items.size(); ++c) {
                const JsonValue& codeClass = (*node)["classes"].items[c];
                const bool newOutcome =
                    outcomes.insert(Outcome(codeClass) + std::to_string(Id(codeClass["next"]))).second;
                if (!decisionTable || newOutcome) rows.emplace_back(id, c);
            }
        }
        return rows;
    }

    /// The step of class `codeClass` of node `id`; none where this build's
    /// commands give back no code of it.
    std::optional<Step> StepOf(std::size_t id, std::size_t codeClass) const {
        const std::optional<std::uint32_t> code = CodeGivenBack(Node(id)["classes"].items[codeClass]);
        if (!code) return std::nullopt;
        return Step{id, codeClass, *code};
    }

    /// The path through class `codeClass` of node `id` to an end: the path
    /// that first reaches the node, the class, and the first class of every
    /// node behind it (the one of code 0). Empty where this build cannot give
    /// a step of it; the end's id otherwise.
    std::optional<std::size_t> PathThrough(std::size_t id, std::size_t codeClass, std::vector<Step>* path) const {
        const auto reached = pathTo_.find(id);
        std::optional<Step> step = StepOf(id, codeClass);
        if (reached == pathTo_.end() || !step) return std::nullopt;
        *path = reached->second;
        for (;;) {
            path->push_back(*step);
            const std::size_t next = Id(Node(step->node)["classes"].items[step->codeClass]["next"]);
            if (IsEnd(next)) return next;
            step = StepOf(next, 0);
            if (!step) return std::nullopt;
        }
    }

private:
    static std::size_t Id(const JsonValue& value) {
        return static_cast<std::size_t>(value.kind == JsonValue::Kind::Number ? value.number : value["id"].number);
    }

    static std::string Outcome(const JsonValue& codeClass) {
        return codeClass["action"].text + "/" + codeClass["lookup"].text + "/";
    }

    static std::string RangesOf(const JsonValue& codeClass) {
        std::string ranges;
        for (const JsonValue& range : codeClass["ranges"].items) {
            ranges += std::to_string(Code(range.items[0])) + ".." + std::to_string(Code(range.items[1])) + ",";
        }
        return ranges;
    }

    // Into the graph the graph was made of, which outlives it.
    std::map<std::size_t, const JsonValue*> nodes_;
    std::map<std::size_t, const JsonValue*> ends_;
    std::map<std::size_t, std::vector<Step>> pathTo_;
};

class ExplorerAgreesWithTheRunner : public SimulateTest, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        SimulateTest::SetUp();
        if (!RestartsAreHarmless()) GTEST_SKIP() << "the examples restart the machine";
        const std::string example = ScratchDirectory::BytesOf(fs::path(OSTMERROW_SOURCE_DIR) / "examples" /
                                                              "installers" / GetParam() / "gf.arg");
        lines_ = LinesOf(example);
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            if (lines_[i].rfind(kRecordStart, 0) != 0) continue;
            recordLines_.push_back(i + 1);
            const std::string text = lines_[i].substr(sizeof kRecordStart - 1);
            if (text.rfind(kFlagWord, 0) == 0) continue;
            // A tool of the suite keeps its program, the first word.
            commands_[i + 1] = text.rfind(kSuitePrefix, 0) == 0 ? text.substr(0, text.find(' ')) : "";
        }
        fs::create_directories(JobDir() / "update");
        fs::create_directories(Bin());
        fs::create_directories(Suite());
        if (HasSuiteTool()) SetMachineString(kSuiteKey, "Path", Suite().string());
        std::string path;
        platform::GetEnvironmentValue("PATH", &path);
        SetEnv("PATH", (Bin().string() + platform::kPathListSeparator + path).c_str());
        RecordRestarts();
    }

    bool HasSuiteTool() const {
        return std::any_of(commands_.begin(), commands_.end(),
                           [](const auto& command) { return !command.second.empty(); });
    }
    fs::path Bin() const { return JobDir() / "bin"; }
    fs::path Suite() const { return JobDir() / "suite"; }
    std::string Words() const { return (JobDir().string() + " " + (JobDir() / "gf.arg").string()); }

    /// Writes the job with the codes each command is given, try by try, and
    /// puts each suite tool that a path runs where its interpreter finds it.
    void WriteJob(const std::map<std::size_t, std::vector<std::uint32_t>>& tries) const {
        std::vector<std::string> lines = lines_;
        for (const auto& [line, program] : commands_) {
            const auto given = tries.find(line);
            const std::vector<std::uint32_t> codes =
                given != tries.end() ? given->second : std::vector<std::uint32_t>{0};
            const auto last = static_cast<std::int32_t>(codes.back());
            if (program.empty()) {
                lines[line - 1] = kRecordStart + CommandEndingWith(last);
                continue;
            }
            const std::string file = program + fs::path(ProbePath()).extension().string();
            fs::remove(Bin() / file);
            fs::remove(Suite() / file);
            lines[line - 1] = kRecordStart + program + " exit " + std::to_string(last);
            if (given != tries.end() && last != 1 && last != NotFoundAnswer()) {
                fs::copy_file(ProbePath(), (codes.size() == 1 ? Bin() : Suite()) / file);
            }
        }
        WriteFile("gf.arg", CrLfLines(lines));
        fs::remove(JobDir() / "Ostmerrow.log");
    }

    /// The explorer's decision graph of the job as WriteJob writes it for no codes.
    JsonValue Explore() {
        WriteJob({});
        const std::string registry =
            HasSuiteTool() ? " --registry \"" + std::string(kSuiteKey) + "\\Path=" + Suite().string() + "\"" : "";
        const Run run = RunProgram(SimulatePath(),
                                   "--explore --format=json --program " + ProgramPath() + registry + " -- " + Words());
        EXPECT_EQ(run.exitCode, 0u) << run.errors;
        return JsonValue::Parse(run.output);
    }

    /// The lines of the records the runs left pending.
    std::vector<std::size_t> PendingLines() const {
        const std::vector<std::string> lines = LinesOf(ReadFile("gf.arg"));
        std::vector<std::size_t> pending;
        for (const std::size_t line : recordLines_) {
            if (line <= lines.size() && lines[line - 1].rfind("0 ", 0) == 0) pending.push_back(line);
        }
        return pending;
    }

    /// Runs the job along `path` as often as the explorer's end has runs, and
    /// expects that end: each run's exit code, a restart after each run but
    /// the last (and after the last where --runs cut the path), the records
    /// left pending.
    void ExpectRunsEndAs(const DecisionGraph& graph, const std::vector<Step>& path, const JsonValue& end) {
        std::map<std::size_t, std::vector<std::uint32_t>> tries;
        for (const Step& step : path) {
            tries[static_cast<std::size_t>(graph.Node(step.node)["line"].number)].push_back(step.code);
        }
        const std::vector<JsonValue>& exits = end["exits"].items;
        std::vector<std::uint32_t> runs;
        // A command the system could not start at all ("returned -1, errno",
        // where the path gives no -1) is a fault of the test machine: Wine's
        // process start fails now and then under load. The path is run again.
        for (int attempt = 0; attempt < 3 && runs.size() < exits.size(); ++attempt) {
            WriteJob(tries);
            TakeRestarts();
            runs.clear();
            while (runs.size() < exits.size()) runs.push_back(RunRunnerAlone(ProgramPath(), Words()));
            if (LogText().find("returned -1, errno") != std::string::npos && !GivesAFailedStart(path)) runs.clear();
        }
        ASSERT_EQ(runs.size(), exits.size()) << LogText();
        for (std::size_t i = 0; i < exits.size(); ++i) {
            EXPECT_EQ(runs[i], ProcessExitCode(Code(exits[i]))) << "run " << i + 1 << "\n" << LogText();
        }
        EXPECT_EQ(LoggedExitCode(), Code(exits.back()));
        EXPECT_EQ(TakeRestarts(), static_cast<int>(exits.size()) - 1 + (end["cut"].boolean ? 1 : 0));
        std::vector<std::size_t> pending;
        for (const JsonValue& line : end["pending"].items) pending.push_back(static_cast<std::size_t>(line.number));
        EXPECT_EQ(PendingLines(), pending) << ReadFile("gf.arg") << LogText();
    }

    static bool GivesAFailedStart(const std::vector<Step>& path) {
        return std::any_of(path.begin(), path.end(), [](const Step& step) { return step.code == 0xFFFFFFFF; });
    }

    std::vector<std::string> lines_;
    std::vector<std::size_t> recordLines_;
    /// The command records by line: the suite tool's program, empty for any other command.
    std::map<std::size_t, std::string> commands_;
};

// "line 9=1 (path retry) line 9 rerun 1=0 (found by the path retry) " for the trace of a row.
std::string PathShown(const DecisionGraph& graph, const std::vector<Step>& path) {
    std::string shown;
    for (const Step& step : path) {
        const JsonValue& node = graph.Node(step.node);
        shown += "line " + std::to_string(static_cast<std::size_t>(node["line"].number));
        if (node["rerun"].number > 0) shown += " rerun " + std::to_string(static_cast<int>(node["rerun"].number));
        shown += "=" + std::to_string(step.code) + " (" + node["classes"].items[step.codeClass]["lookup"].text + ") ";
    }
    return shown;
}

TEST_P(ExplorerAgreesWithTheRunner, EachRowEndsAsTheExplorerSays) {
    const JsonValue explored = Explore();
    ASSERT_EQ(explored.kind, JsonValue::Kind::Object);
    const DecisionGraph graph(explored);
    // The path through a row is often the path that first reached another
    // row's node, then through its first class: each path is run once.
    std::set<std::vector<std::pair<std::size_t, std::size_t>>> pathsRun;
    int notGivenBack = 0;
    const std::vector<std::pair<std::size_t, std::size_t>> rows = graph.Rows(ProcessStartsAreDear());
    for (const auto& [id, codeClass] : rows) {
        std::vector<Step> path;
        const std::optional<std::size_t> end = graph.PathThrough(id, codeClass, &path);
        if (!end) {
            ++notGivenBack;
            continue;
        }
        std::vector<std::pair<std::size_t, std::size_t>> classes;
        for (const Step& step : path) classes.emplace_back(step.node, step.codeClass);
        if (!pathsRun.insert(classes).second) continue;
        SCOPED_TRACE(PathShown(graph, path));
        ExpectRunsEndAs(graph, path, graph.End(*end));
    }
    RecordProperty("rows", static_cast<int>(rows.size()));
    RecordProperty("paths", static_cast<int>(pathsRun.size()));
    // The host's commands give back a low byte: its rows of other codes are the Windows build's to run.
    RecordProperty("rowsNotGivenBack", notGivenBack);
    EXPECT_FALSE(pathsRun.empty());
}

INSTANTIATE_TEST_SUITE_P(Examples, ExplorerAgreesWithTheRunner, ::testing::ValuesIn(ExampleJobs()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

}  // namespace
