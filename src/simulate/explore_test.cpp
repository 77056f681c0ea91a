#include "simulate/explore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "json_value.h"
#include "platform/command_interpreter.h"
#include "platform/platform.h"
#include "simulate/explore_report.h"
#include "simulate/simulation.h"
#include "simulated_job.h"

namespace {

// The records of a job go on line 4 on: [Runtime], FWPATH and [Commands] come first.
constexpr std::size_t kFirstRecordLine = 4;
const std::uint32_t kNotFound = static_cast<std::uint32_t>(platform::InterpreterOfThisSystem().notFoundAnswer);

class Exploring : public SimulatedJobTest {
protected:
    SimulateOptions Options(const std::vector<std::string>& records) {
        SimulateOptions options = JobOptions(records, {PathOf("gf.arg")});
        options.explore = true;
        return options;
    }

    static Exploration Explored(const SimulateOptions& options) {
        Exploration exploration;
        EXPECT_TRUE(Explore(options, &exploration));
        return exploration;
    }

    static std::vector<const ExploredNode*> NodesOfLine(const Exploration& exploration, std::size_t line) {
        std::vector<const ExploredNode*> nodes;
        for (const ExploredNode& node : exploration.nodes) {
            if (node.line == line) nodes.push_back(&node);
        }
        return nodes;
    }
};

// The codes a step writes are no part of the state: 0 then 3010 and 3010
// then 0 both leave a restart pending before the third command, one node.
TEST_F(Exploring, PathsThatReachTheSameStateShareANode) {
    const Exploration exploration = Explored(Options({"0 000 flag delayed_eq 3010 abort_ne 0 omit_ret_codes 3010",
                                                      "0 000 first.exe", "0 000 second.exe", "0 000 third.exe"}));
    EXPECT_FALSE(exploration.start.end);
    EXPECT_EQ(exploration.nodes[exploration.start.index].command, "first.exe");
    EXPECT_EQ(NodesOfLine(exploration, kFirstRecordLine + 1).size(), 1u);
    EXPECT_EQ(NodesOfLine(exploration, kFirstRecordLine + 2).size(), 2u);
    const std::vector<const ExploredNode*> third = NodesOfLine(exploration, kFirstRecordLine + 3);
    ASSERT_EQ(third.size(), 2u);
    // Reached from three paths: 0 then 0, and the two that leave a restart pending.
    std::map<const ExploredNode*, std::size_t> reached;
    for (const ExploredNode& node : exploration.nodes) {
        for (const ExploredClass& tried : node.classes) {
            if (!tried.next.end) ++reached[&exploration.nodes[tried.next.index]];
        }
    }
    EXPECT_EQ(std::min(reached[third[0]], reached[third[1]]), 1u);
    EXPECT_EQ(std::max(reached[third[0]], reached[third[1]]), 2u);
    EXPECT_EQ(PathCount(exploration) > static_cast<long double>(exploration.nodes.size()), true);
    // Not found on this machine, 1 and the interpreter's answer become 666 and abort.
    for (const ExploredClass& tried : exploration.nodes[exploration.start.index].classes) {
        const bool notFound = tried.lookup == Lookup::NotFound;
        EXPECT_EQ(notFound, tried.codes.representative == 1 || tried.codes.representative == kNotFound)
            << tried.codes.representative;
        if (notFound) {
            EXPECT_EQ(ClassAction(tried.outcome), "abort");
        }
    }
}

// A restart now starts the next run on the journal as the walk left it, as a
// new process: the flag line already started is not applied again, so the
// next command meets no rules there.
TEST_F(Exploring, ARestartNowGoesOnInTheNextRunWithoutTheRulesOfStartedFlagLines) {
    const Exploration exploration =
        Explored(Options({"0 000 flag reboot_eq 5 abort_ne 0", "0 000 first.exe", "0 000 second.exe"}));
    const std::vector<const ExploredNode*> second = NodesOfLine(exploration, kFirstRecordLine + 2);
    ASSERT_EQ(second.size(), 2u);
    std::map<int, const ExploredNode*> byRun;
    for (const ExploredNode* node : second) byRun[node->run] = node;
    ASSERT_EQ(byRun.count(1), 1u);
    ASSERT_EQ(byRun.count(2), 1u);
    for (const ExploredClass& tried : byRun[2]->classes) {
        EXPECT_EQ(ClassAction(tried.outcome), "go on") << tried.codes.representative;
        ASSERT_TRUE(tried.next.end);
        EXPECT_EQ(exploration.ends[tried.next.index].exits, (std::vector<std::uint32_t>{5, 0}));
        EXPECT_EQ(exploration.ends[tried.next.index].started, 3u);
    }
    bool aborts = false;
    for (const ExploredClass& tried : byRun[1]->classes) aborts = aborts || ClassAction(tried.outcome) == "abort";
    EXPECT_TRUE(aborts);
    const auto path = ExamplePath(exploration, {false, static_cast<std::size_t>(byRun[2] - &exploration.nodes[0])});
    EXPECT_EQ(path, (std::vector<PathStep>{{kFirstRecordLine + 1, 0, 5}}));
}

// A command of the suite that the lookup cannot find is run again by the
// path retry, from the suite's directory the registry names; its codes 1 and
// the interpreter's not-found answer are found at once, found by the path
// retry, or not found, as the machine holds the program and the suite's
// paths. Each time the step runs the command is a node of its own.
TEST_F(Exploring, ASuiteCommandIsFoundAtOnceByThePathRetryOrNotAtAll) {
    const std::string firstKey = "SOFTWARE\\Brandvik\\Corvane Suite\\Quorlix\\Path";
    const std::string secondKey = "SOFTWARE\\Brandvik Kelmsworth\\Quorlix\\Path";
    const struct {
        const char* name;
        const char* command;
        std::vector<std::string> keys;  // the registry values that name the empty directory suite/
        const char* programIn;          // where QuorlixTool.exe lies: the job's directory, suite/ or nowhere
        // For each time the step runs the command, what the lookup makes of 0, 1 and the not-found answer.
        std::vector<std::string> lookups;
    } cases[] = {
        {"no suite path", "QuorlixTool.exe /S", {}, "", {"found at once, not found, not found"}},
        {"the suite's path, no program there",
         "quorlixtool.exe /S",
         {firstKey},
         "",
         {"found at once, path retry, path retry", "found by the path retry, not found, not found"}},
        {"the program in the suite's directory",
         "QuorlixTool.exe /S",
         {firstKey},
         "suite",
         {"found at once, path retry, path retry",
          "found by the path retry, found by the path retry, found by the path retry"}},
        {"the program where the job runs",
         "QuorlixTool.exe /S",
         {firstKey},
         ".",
         {"found at once, found at once, found at once"}},
        {"both suite paths, no program there",
         "QuorlixTool.exe /S",
         {firstKey, secondKey},
         "",
         {"found at once, path retry, path retry", "found by the path retry, path retry, path retry",
          "found by the path retry, not found, not found"}},
        {"no suite command", "OtherTool.exe /S", {firstKey}, "", {"found at once, not found, not found"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimulateOptions options =
            Options({"0 000 flag abort_ne 0", std::string("0 000 ") + c.command, "0 000 next.exe"});
        fs::create_directories(dir_ / "suite");
        for (const std::string& key : c.keys) options.registry.emplace_back(key, PathOf("suite"));
        if (*c.programIn != '\0') WriteFile(std::string(c.programIn) + "/QuorlixTool.exe", "tool\n");
        const Exploration exploration = Explored(options);
        const std::vector<const ExploredNode*> tries = NodesOfLine(exploration, kFirstRecordLine + 1);
        std::vector<std::string> lookups;
        for (const ExploredNode* node : tries) {
            EXPECT_EQ(node->rerun, static_cast<int>(lookups.size()));
            std::map<std::uint32_t, const ExploredClass*> byCode;
            for (const ExploredClass& tried : node->classes) byCode[tried.codes.representative] = &tried;
            std::string shown;
            for (const std::uint32_t code : {0u, 1u, kNotFound}) {
                ASSERT_EQ(byCode.count(code), 1u) << code;
                const ExploredClass& tried = *byCode[code];
                shown += std::string(shown.empty() ? "" : ", ") + LookupName(tried.lookup);
                // A rerun's node follows the classes that lead to it; 666 aborts.
                if (tried.lookup == Lookup::PathRetry) {
                    ASSERT_FALSE(tried.next.end);
                    EXPECT_EQ(exploration.nodes[tried.next.index].rerun, node->rerun + 1);
                }
                if (tried.lookup == Lookup::NotFound) {
                    EXPECT_EQ(ClassAction(tried.outcome), "abort");
                }
            }
            lookups.push_back(shown);
        }
        EXPECT_EQ(lookups, c.lookups);
        // Found by the path retry with 0, the job goes on to the next command.
        if (tries.size() > 1) {
            const ExploredClass& zero = tries.back()->classes.front();
            ASSERT_FALSE(zero.next.end);
            EXPECT_EQ(exploration.nodes[zero.next.index].line, kFirstRecordLine + 2);
            const std::vector<PathStep> path = ExamplePath(exploration, zero.next);
            ASSERT_EQ(path.size(), tries.size());
            EXPECT_EQ(path.back(), (PathStep{kFirstRecordLine + 1, static_cast<int>(tries.size()) - 1, 0}));
        }
        fs::remove_all(dir_ / "suite");
        fs::remove(dir_ / "QuorlixTool.exe");
    }
}

// --runs bounds the runs of a path; a path cut after a restart now is said.
TEST_F(Exploring, TheRunsLimitCutsAPathThatWouldGoOn) {
    SimulateOptions options =
        Options({"0 000 flag reboot_eq 5", "0 000 a.exe", "0 000 flag reboot_eq 5", "0 000 b.exe"});
    for (const int runs : {1, 2}) {
        SCOPED_TRACE(runs);
        options.runs = runs;
        options.runsGiven = true;
        const Exploration exploration = Explored(options);
        const auto cut = std::find_if(exploration.ends.begin(), exploration.ends.end(),
                                      [](const ExploredEnd& end) { return end.cut; });
        ASSERT_NE(cut, exploration.ends.end());
        EXPECT_EQ(cut->exits, std::vector<std::uint32_t>(static_cast<std::size_t>(runs), 5));
        for (const ExploredEnd& end : exploration.ends) EXPECT_LE(end.exits.size(), static_cast<std::size_t>(runs));
    }
}

TEST_F(Exploring, MoreStatesThanTheLimitStopTheExploration) {
    SimulateOptions options = Options({"0 000 flag abort_ne 0", "0 000 a.exe", "0 000 b.exe", "0 000 c.exe"});
    Exploration exploration;
    options.maxStates = 2;
    EXPECT_FALSE(Explore(options, &exploration));
    options.maxStates = 3;
    EXPECT_TRUE(Explore(options, &exploration));
    EXPECT_EQ(exploration.nodes.size(), 3u);
}

// --code and --not-found pin the lines they pick: no node there.
TEST_F(Exploring, APinnedLineIsNoNode) {
    SimulateOptions options = Options({"0 000 flag abort_ne 0", "0 000 a.exe", "0 000 b.exe"});
    options.codes.push_back({std::to_string(kFirstRecordLine + 1), 0});
    Exploration exploration = Explored(options);
    ASSERT_EQ(exploration.nodes.size(), 1u);
    EXPECT_EQ(exploration.nodes[0].command, "b.exe");
    options.codes.clear();
    options.notFound.push_back("a.exe");
    exploration = Explored(options);
    EXPECT_TRUE(exploration.start.end);
    ASSERT_EQ(exploration.ends.size(), 1u);
    EXPECT_EQ(exploration.ends[0].exits, std::vector<std::uint32_t>{2});
}

// The decision graph: the fields held-out checks read, each node's classes
// a partition of all codes, every next an id.
TEST_F(Exploring, TheJsonGraphCarriesNodesClassesAndEnds) {
    const Exploration exploration =
        Explored(Options({"0 000 flag delayed_eq 3010 reboot_eq 1641 abort_ne 0 omit_ret_codes 3010,1641",
                          "0 000 msiexec /i a.msi", "0 000 msiexec /i b.msi"}));
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    WriteExplorationJson(file, exploration);
    std::rewind(file);
    std::string text;
    char chunk[4096];
    for (std::size_t got = 0; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) text.append(chunk, got);
    std::fclose(file);
    const JsonValue graph = JsonValue::Parse(text);
    ASSERT_EQ(graph.kind, JsonValue::Kind::Object) << text;
    std::map<double, const JsonValue*> ids;
    for (const JsonValue& node : graph["nodes"].items) ids[node["id"].number] = &node;
    for (const JsonValue& end : graph["ends"].items) ids[end["id"].number] = &end;
    EXPECT_EQ(ids.size(), exploration.nodes.size() + exploration.ends.size());
    EXPECT_EQ(ids.count(graph["start"].number), 1u);
    for (const JsonValue& node : graph["nodes"].items) {
        EXPECT_GE(node["run"].number, 1);
        EXPECT_GE(node["line"].number, kFirstRecordLine + 1);
        double codes = 0;
        for (const JsonValue& codeClass : node["classes"].items) {
            EXPECT_EQ(ids.count(codeClass["next"].number), 1u);
            bool holdsItsCode = false;
            for (const JsonValue& range : codeClass["ranges"].items) {
                ASSERT_EQ(range.items.size(), 2u);
                codes += range.items[1].number - range.items[0].number + 1;
                const double code = codeClass["code"].number;
                holdsItsCode = holdsItsCode || (range.items[0].number <= code && code <= range.items[1].number);
            }
            EXPECT_TRUE(holdsItsCode);
        }
        EXPECT_EQ(codes, 4294967296.0);
    }
    bool pendingRestart = false;
    for (const JsonValue& end : graph["ends"].items) {
        EXPECT_EQ(end["exits"].kind, JsonValue::Kind::Array);
        EXPECT_EQ(end["pending"].kind, JsonValue::Kind::Array);
        pendingRestart = pendingRestart || (end["exits"].items.size() == 1 && end["exits"].items[0].number == 0x100000);
    }
    EXPECT_TRUE(pendingRestart) << text;
}

// What the runner does with the codes the explorer tried: each row of each
// node of the installers page's jobs, given to the runner's whole sequence
// one path at a time (the rows before it as they first led there, the first
// row after it), ends as the explorer says, run by run.
class ExploringTheInstallersJobs : public ScratchDirectoryTest {
protected:
    // Each run's exit code, and the argument file after the last.
    struct Runs : SimulationWriter {
        std::vector<std::uint32_t> exits;
        std::string journal;
        bool cut = false;
        void BeginRun(const std::vector<std::string>&) override {}
        void Log(const char*, std::size_t) override {}
        void EndLog() override {}
        void Console(const char*, std::size_t) override {}
        void EndRun(const SimulatedRunReport& run) override { exits.push_back(run.exitCode); }
        void End(const std::vector<char>* bytes, bool stoppedByLimit) override {
            if (bytes != nullptr) journal.assign(bytes->begin(), bytes->end());
            cut = stoppedByLimit;
        }
    };

    static std::vector<std::size_t> PendingLines(const std::string& journal, const std::vector<std::size_t>& lines) {
        std::vector<std::size_t> lineStarts = {0};
        for (std::size_t i = 0; i < journal.size(); ++i) {
            if (journal[i] == '\n') lineStarts.push_back(i + 1);
        }
        std::vector<std::size_t> pending;
        for (const std::size_t line : lines) {
            if (journal[lineStarts[line - 1]] == '0') pending.push_back(line);
        }
        return pending;
    }
};

TEST_F(ExploringTheInstallersJobs, EachRowEndsAsTheRunnerEndsWithItsCode) {
    for (const auto& example : fs::directory_iterator(fs::path(OSTMERROW_SOURCE_DIR) / "examples" / "installers")) {
        const std::string job = example.path().filename().string();
        SCOPED_TRACE(job);
        const fs::path directory = dir_ / job;
        fs::create_directories(directory / "update");
        fs::copy_file(example.path() / "gf.arg", directory / "gf.arg");
        for (const char* installer : {"payload.msi", "needs-restart.msi", "fails.msi", "Setup Tool 1.0.exe"}) {
            WriteFile(job + "/update/" + installer, "installer\n");
        }
        SimulateOptions options;
        options.program = (directory / "Ostmerrow.exe").string();
        options.words = {directory.string(), (directory / "gf.arg").string()};
        options.explore = true;
        Exploration exploration;
        ASSERT_TRUE(Explore(options, &exploration));
        ASSERT_FALSE(exploration.nodes.empty());
        for (std::size_t n = 0; n < exploration.nodes.size(); ++n) {
            for (std::size_t c = 0; c < exploration.nodes[n].classes.size(); ++c) {
                std::vector<PathStep> path = ExamplePath(exploration, {false, n});
                const ExploredNode& row = exploration.nodes[n];
                path.push_back({row.line, row.rerun, row.classes[c].codes.representative});
                ExploreTarget next = exploration.nodes[n].classes[c].next;
                while (!next.end) {
                    const ExploredNode& node = exploration.nodes[next.index];
                    path.push_back({node.line, node.rerun, node.classes[0].codes.representative});
                    next = node.classes[0].next;
                }
                SimulateOptions given = options;
                given.explore = false;
                given.runs = exploration.runs;
                for (const PathStep& step : path) {
                    given.codes.push_back({std::to_string(step.line), static_cast<std::int32_t>(step.code)});
                }
                Runs runs;
                Simulate(given, runs);
                const ExploredEnd& end = exploration.ends[next.index];
                SCOPED_TRACE("line " + std::to_string(exploration.nodes[n].line) + " class " + std::to_string(c));
                EXPECT_EQ(runs.exits, end.exits);
                EXPECT_EQ(runs.cut, end.cut);
                EXPECT_EQ(PendingLines(runs.journal, exploration.recordLines),
                          std::vector<std::size_t>(exploration.recordLines.begin() + end.started,
                                                   exploration.recordLines.end()));
            }
        }
        fs::remove_all(directory);
    }
}

}  // namespace
