#include "simulate/simulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>

#include "platform/command_interpreter.h"
#include "simulated_job.h"

namespace {

// A run as the simulation hands it to its writer: how it ended, its log and
// its console.
struct KeptRun {
    SimulatedRunReport run;
    std::string log;
    std::string console;
};

// What a simulation handed its writer, kept for a test.
struct KeptReport : SimulationWriter {
    std::vector<KeptRun> runs;
    std::optional<std::string> journal;
    bool stoppedByLimit = false;
    void BeginRun(const std::vector<std::string>& words) override {
        runs.emplace_back();
        runs.back().run.words = words;
    }
    void Log(const char* bytes, std::size_t size) override { runs.back().log.append(bytes, size); }
    void EndLog() override {}
    void Console(const char* bytes, std::size_t size) override { runs.back().console.append(bytes, size); }
    void EndRun(const SimulatedRunReport& run) override {
        runs.back().run = run;
        runs.back().run.journalAfter = nullptr;  // the machine's, gone with the next simulation
    }
    void End(const std::vector<char>* bytes, bool stopped) override {
        if (bytes != nullptr) journal = std::string(bytes->begin(), bytes->end());
        stoppedByLimit = stopped;
    }
};

class SimulationOfAJob : public SimulatedJobTest {
protected:
    SimulateOptions Options(const std::vector<std::string>& records, const std::string& style) {
        return JobOptions(records, {style == "autonomic" ? "autonomic" : PathOf("gf.arg"), "-d"});
    }
};

// The run ends as the runner's does, and the simulation itself goes on to its
// report: the simulator needs no hook on the process's end.
TEST_F(SimulationOfAJob, ARunEndedAtOnceIsReportedAsSuch) {
    for (const std::string style : {"plain", "autonomic"}) {
        SCOPED_TRACE(style);
        SimulateOptions options =
            Options({"0 000 flag abort_ne 0 omit_ret_codes 99999999999;", "0 000 setup.exe", "0 000 next.exe"}, style);
        options.codes.push_back({"setup.exe", 4});
        testing::internal::CaptureStderr();
        KeptReport report;
        Simulate(options, report);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "strtoul: " + std::string(std::strerror(ERANGE)) + "\n");
        ASSERT_EQ(report.runs.size(), 1u);
        const SimulatedRunReport& run = report.runs[0].run;
        const std::string& log = report.runs[0].log;
        EXPECT_EQ(run.exitCode, 1u);
        EXPECT_TRUE(run.endedAtOnce);
        EXPECT_EQ(run.restart, MachineRestart::None);
        EXPECT_EQ(log.find("returns error"), std::string::npos) << log;
        ASSERT_TRUE(report.journal);
        EXPECT_NE(report.journal->find("1 000 setup.exe\r\n0 000 next.exe"), std::string::npos) << *report.journal;
    }
}

// The codes the options gave come back with the run that met them, by line,
// a command not found as the interpreter's answer; a command none picks is
// not named.
TEST_F(SimulationOfAJob, EachRunReportsTheCodesItWasGiven) {
    SimulateOptions options = Options({"0 000 setup.exe", "0 000 other.exe", "0 000 gone.exe"}, "plain");
    options.codes.push_back({"setup.exe", 0});
    options.notFound.push_back("gone.exe");
    for (int simulation = 0; simulation < 2; ++simulation) {
        KeptReport report;
        Simulate(options, report);
        ASSERT_EQ(report.runs.size(), 1u);
        const std::map<std::size_t, std::int32_t> expected = {{4, 0},
                                                              {6, platform::InterpreterOfThisSystem().notFoundAnswer}};
        EXPECT_EQ(report.runs[0].run.givenCodes, expected);
    }
}

// A job that restarts the machine at once in every run goes on after each
// restart: where --runs stops it, the report says the job does not end there.
TEST_F(SimulationOfAJob, TheRunsLimitThatStopsARestartChainIsSaid) {
    for (const int runs : {1, 2, 3}) {
        SCOPED_TRACE(runs);
        SimulateOptions options = Options(
            {"0 000 flag reboot_eq 4", "0 000 first.exe", "0 000 flag reboot_eq 4", "0 000 second.exe"}, "plain");
        options.codes.push_back({"first.exe", 4});
        options.codes.push_back({"second.exe", 4});
        options.runs = runs;
        KeptReport report;
        Simulate(options, report);
        EXPECT_EQ(report.runs.size(), static_cast<std::size_t>(runs));
        EXPECT_EQ(report.stoppedByLimit, runs < 3);
        EXPECT_EQ(report.runs.back().run.restart == MachineRestart::Now, runs < 3);
    }
}

// A run is simulated once: what it printed reaches the report whole, after
// its log, however long it grows, and it belongs to the run the log shows.
TEST_F(SimulationOfAJob, WhatARunPrintsFollowsItsLogWhole) {
    std::vector<std::string> records = {"0 000 flag Delayed"};
    const int commands = 3000;  // the console outgrows a piece of the text held
    for (int i = 0; i < commands; ++i) records.push_back("0 000 tool" + std::to_string(i) + ".exe");
    const SimulateOptions options = Options(records, "plain");
    struct InOrder : KeptReport {
        std::string calls;  ///< 'l' log, 'e' end of the log, 'c' console, one letter each change
        void Note(char call) {
            if (calls.empty() || calls.back() != call) calls += call;
        }
        void Log(const char* bytes, std::size_t size) override {
            Note('l');
            KeptReport::Log(bytes, size);
        }
        void EndLog() override { Note('e'); }
        void Console(const char* bytes, std::size_t size) override {
            Note('c');
            KeptReport::Console(bytes, size);
        }
    } report;
    Simulate(options, report);
    ASSERT_EQ(report.runs.size(), 1u);
    EXPECT_EQ(report.calls, "lec");
    std::string expected = "Jetzt gehts los\nCommand = \"Delayed\" ....\n... Delayed erkannt\n";
    for (int i = 0; i < commands; ++i) expected += "check delayed reboot flag found\n";
    // Each line end as standard output in text mode writes it.
    std::string console = report.runs[0].console;
    console.erase(std::remove(console.begin(), console.end(), '\r'), console.end());
    EXPECT_EQ(console, expected);
    EXPECT_NE(report.runs[0].log.find("exec command <tool" + std::to_string(commands - 1) + ".exe>"),
              std::string::npos);
    EXPECT_EQ(report.runs[0].run.restart, MachineRestart::Pending);
}

}  // namespace
