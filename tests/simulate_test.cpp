// The simulator against the runner: generated jobs run through both with the
// same return codes must give the same logs, exit codes, restarts and final
// journal; and a simulation leaves the job's tree as it was.
#include <algorithm>
#include <chrono>
#include <map>
#include <random>

#include "json_value.h"
#include "service_fixture.h"
#include "simulate_build.h"

namespace {

const char kDateLine[] = "**       Ostmerrow Log ";

// The log with the date of its header line left out, line ends as LF.
std::string WithoutDate(std::string log) {
    log = WithoutCarriageReturns(log);
    for (std::size_t at = log.find(kDateLine); at != std::string::npos; at = log.find(kDateLine, at + 1)) {
        const std::size_t end = log.find('\n', at);
        log.replace(at + sizeof kDateLine - 1,
                    end == std::string::npos ? std::string::npos : end - at - sizeof kDateLine + 1, "<date>");
    }
    return log;
}

// A generated job: the argument file's lines, the runner's words and the
// return code of each command's line.
struct GeneratedJob {
    std::vector<std::string> lines;
    std::string words;  // behind the program path; "{dir}" stands for the job directory
    std::map<std::size_t, std::int32_t> codes;
    bool autonomic = false;
};

class JobGenerator {
public:
    explicit JobGenerator(unsigned seed) : random_(seed) {}

    GeneratedJob Next(const std::string& fwPath) {
        GeneratedJob job;
        job.lines = {"[Runtime]", "FWPATH=" + fwPath, "[UpdCommands]"};
        AddRecords(&job, 1 + Below(3));
        job.lines.push_back("[Commands]");
        AddRecords(&job, 2 + Below(5));
        job.lines.push_back("[Manager]");
        job.autonomic = Below(4) == 0;
        std::vector<std::string> options = {"-d", "-update", "-force"};
        if (Below(3) == 0) options.push_back("-n");
        std::shuffle(options.begin(), options.end(), random_);
        options.resize(Below(options.size() + 1));
        job.words = job.autonomic ? "{dir} autonomic" : "{dir} {dir}/gf.arg";
        for (const std::string& option : options) job.words += " " + option;
        if (job.autonomic && Below(2) == 0) job.words += " -d";
        return job;
    }

private:
    std::size_t Below(std::size_t bound) { return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random_); }

    std::int32_t AnyCode() {
        const std::vector<std::int32_t> codes = CodesCarriedWhole();
        return codes[Below(codes.size())];
    }

    // Restart rules come up most, so that many jobs run again after a restart.
    std::string Rule() {
        static const char* const kRestarts[] = {"reboot_eq ", "reboot_ne ", "reboot_lt ", "reboot_gt "};
        static const char* const kOthers[] = {"abort_ne ",     "abort_eq ",    "abort_gt ",       "delayed_eq ",
                                              "no_downgrade ", "pkg_missing ", "no_adequate_HW ", "omit_update_eq "};
        switch (Below(8)) {
        case 0: return "Delayed";
        case 1: return "omit_ret_codes " + std::to_string(AnyCode()) + "," + std::to_string(AnyCode()) + ";";
        case 2: return Below(2) == 0 ? "not_omit_flags " : "Reboot";
        case 3:
        case 4: return kOthers[Below(std::size(kOthers))] + std::to_string(AnyCode());
        default: return kRestarts[Below(std::size(kRestarts))] + std::to_string(AnyCode());
        }
    }

    void AddRecords(GeneratedJob* job, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            if (Below(3) == 0) {
                std::string flag = "0 000 flag " + Rule();
                if (Below(2) == 0) flag += " " + Rule();
                job->lines.push_back(flag);
                continue;
            }
            const char* prefixes[] = {"", "", "force ", "update "};
            const std::int32_t code = AnyCode();
            job->lines.push_back(std::string("0 000 ") + prefixes[Below(4)] + CommandEndingWith(code));
            job->codes[job->lines.size()] = code;
        }
    }

    std::mt19937 random_;
};

class SimulateTest : public MachineFixture {
protected:
    static std::string SimulatePath() {
        return (fs::path(ProgramPath()).parent_path() / OSTMERROW_SIMULATE_FILE).string();
    }

    struct RealRun {
        std::string log;  ///< the run's own block of the run log
        std::uint32_t exitCode;
        bool restarted;
    };

    // The real runner on the job as it stands, started again after each
    // restart it carried out, at most `mostRuns` times.
    std::vector<RealRun> RunRealRunner(const std::string& words, int mostRuns) {
        RecordRestarts();
        std::vector<RealRun> realRuns;
        std::size_t logRead = 0;
        for (int i = 0; i < mostRuns; ++i) {
            const Run real = RunOstmerrow(words);
            const std::string log = ReadFile("Ostmerrow.log");
            realRuns.push_back({log.substr(std::min(logRead, log.size())), real.exitCode, TakeRestarts() > 0});
            logRead = log.size();
            if (!realRuns.back().restarted) break;
        }
        return realRuns;
    }

    // The simulator's JSON report on the job as it stands.
    JsonValue Simulate(const std::string& options, const std::string& words) {
        const Run run = RunProgram(SimulatePath(), "--format=json " + options + " -- " + words);
        EXPECT_EQ(run.exitCode, 0u) << run.errors;
        const JsonValue report = JsonValue::Parse(run.output);
        EXPECT_EQ(report.kind, JsonValue::Kind::Object) << run.output;
        return report;
    }
};

TEST_F(SimulateTest, GeneratedJobsGiveWhatTheRunnerGives) {
    if (!RestartsAreHarmless()) GTEST_SKIP() << "a restart here would be real";
    constexpr int kJobs = 24;
    constexpr int kMostRuns = 10;
    JobGenerator generator(20240611);
    int restartedJobs = 0;
    for (int n = 0; n < kJobs; ++n) {
        const GeneratedJob job = generator.Next((JobDir() / "fw").string());
        const auto prepareJob = [&] {
            fs::remove_all(JobDir());
            fs::create_directories(JobDir() / "fw");
            WriteFile("fw/update.txt", "update\n");
            WriteFile("gf.arg", CrLfLines(job.lines));
        };
        prepareJob();
        const std::string words = Expand(job.words);
        std::string options = "--program " + ProgramPath();
        for (const auto& [line, code] : job.codes)
            options += " --code " + std::to_string(line) + "=" + std::to_string(code);
        const std::string context = "job " + std::to_string(n) + ": " + words + "\n" + CrLfLines(job.lines);

        const JsonValue simulated = Simulate(options, words);
        const std::vector<JsonValue>& runs = simulated["runs"].items;

        // The real runner, started again after each restart it carried out. A
        // command that the system could not start at all ("returned -1, errno")
        // is a fault of the test machine, not an answer of the job (no
        // generated code is -1): Wine's process start fails now and then under
        // load, so such a job is run again from the start.
        std::vector<RealRun> realRuns;
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (attempt > 0) prepareJob();
            realRuns = RunRealRunner(job.words, kMostRuns);
            const bool startFailed = std::any_of(realRuns.begin(), realRuns.end(), [](const RealRun& real) {
                return real.log.find("returned -1, errno") != std::string::npos;
            });
            if (!startFailed) break;
        }
        if (!realRuns.empty() && realRuns.front().restarted) ++restartedJobs;
        for (std::size_t i = 0; i < realRuns.size(); ++i) {
            const RealRun& real = realRuns[i];
            const std::string where = context + "run " + std::to_string(i + 1);
            ASSERT_LT(i, runs.size()) << where;
            const JsonValue& run = runs[i];
            EXPECT_EQ(WithoutDate(run["log"].text), WithoutDate(real.log)) << where;
            const auto exitCode = static_cast<std::uint32_t>(static_cast<std::uint64_t>(run["exitCode"].number));
            EXPECT_EQ(ProcessExitCode(exitCode), real.exitCode) << where;
            EXPECT_EQ(run["restart"].text == "now", real.restarted) << where;
            if (!job.autonomic && !real.restarted) {
                EXPECT_EQ(run["restart"].text == "pending", (exitCode & 0x100000) != 0) << where;
            }
            if (!real.restarted) {
                EXPECT_EQ(runs.size(), i + 1) << where;
            }
        }
        EXPECT_EQ(simulated["journal"].text, ReadFile("gf.arg")) << context;
    }
    // The generated jobs cover runs after a restart.
    EXPECT_GT(restartedJobs, 2);
}

// Every file below the job directory with its size, content and times.
std::map<std::string, std::string> TreeWithTimes(const fs::path& root) {
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        std::string facts = entry.is_directory() ? "directory" : ScratchDirectory::BytesOf(entry.path());
        facts += " " + std::to_string(fs::last_write_time(entry.path()).time_since_epoch().count());
        tree[fs::relative(entry.path(), root).generic_string()] = facts;
    }
    return tree;
}

TEST_F(SimulateTest, ASimulationChangesNothingInTheJobsTree) {
    fs::create_directories(JobDir() / "fw");
    fs::create_directories(JobDir() / "agent");
    WriteFile("fw/newagent.exe", "new agent\n");
    WriteFile("fw/readme.txt", "read me\n");
    WriteFile("agent/Tessavane.exe", "old agent\n");
    WriteFile("staged.txt", "an older copy\n");
    WriteArgFile("{dir}/fw",
                 {"0 000 flag reboot_eq 3010 abort_ne 0", "0 000 " + CommandEndingWith(0), "0 000 flag StopAgent",
                  "0 000 flag CopyAgent newagent.exe", "0 000 flag StartAgent", "0 000 Quorlix-tool -x",
                  "0 000 " + CommandEndingWith(3), "0 000 flag Delayed", "0 000 " + CommandEndingWith(7)});
    // The staged file already there is older than the run: its time must stay.
    fs::last_write_time(JobDir() / "staged.txt", fs::last_write_time(JobDir() / "staged.txt") - std::chrono::hours(1));
    const auto before = TreeWithTimes(JobDir());

    const std::string agent = (JobDir() / "agent" / "Tessavane.exe").string();
    const std::string options = "--service running --service-binary " + agent + " --not-found Quorlix --registry " +
                                "\"SOFTWARE\\Brandvik\\Corvane Suite\\Quorlix\\Path=" + JobDir().string() +
                                "\" --code \"" + CommandEndingWith(0) + "=3010\"";
    const JsonValue report = Simulate(options, Expand("{dir} {dir}/gf.arg -d"));
    ASSERT_EQ(report["runs"].items.size(), 2u);
    const JsonValue& second = report["runs"].items[1];
    EXPECT_NE(second["log"].text.find("DoItAgain: set path from"), std::string::npos) << second["log"].text;
    EXPECT_EQ(second["restart"].text, "pending");
    EXPECT_EQ(TreeWithTimes(JobDir()), before);
}

// An omit item out of range ends the runner with 1 at once; the simulator
// reports that run and still exits with 0.
TEST_F(SimulateTest, ARunThatEndsTheRunnerAtOnceIsReportedAsTheRunnerEnds) {
    fs::create_directories(JobDir() / "fw");
    WriteArgFile("{dir}/fw", {"0 000 flag omit_ret_codes 99999999999;", "0 000 " + CommandEndingWith(4)});
    const JsonValue report = Simulate("--code 5=4", Expand("{dir} {dir}/gf.arg"));
    const Run real = RunOstmerrow("{dir} {dir}/gf.arg");
    ASSERT_EQ(report["runs"].items.size(), 1u);
    EXPECT_EQ(report["runs"].items[0]["exitCode"].number, 1);
    EXPECT_EQ(real.exitCode, 1u);
    EXPECT_EQ(WithoutDate(report["runs"].items[0]["log"].text), WithoutDate(ReadFile("Ostmerrow.log")));
    EXPECT_EQ(report["journal"].text, ReadFile("gf.arg"));
}

TEST_F(SimulateTest, AJobWithoutItsArgumentFileIsASimulatedOutcome) {
    const JsonValue report = Simulate("", Expand("{dir} {dir}/missing.arg"));
    ASSERT_EQ(report["runs"].items.size(), 1u);
    EXPECT_EQ(report["runs"].items[0]["exitCode"].number, 0x22030003);
    EXPECT_NE(report["runs"].items[0]["log"].text.find("open returned error 2"), std::string::npos);
    EXPECT_EQ(report["journal"].kind, JsonValue::Kind::Null);
    EXPECT_FALSE(Exists("Ostmerrow.log"));
    EXPECT_EQ(RunProgram(SimulatePath(), "--runs 0 -- x").exitCode, 2u);
}

}  // namespace
