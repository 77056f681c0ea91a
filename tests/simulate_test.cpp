// The simulator against the runner: generated jobs run through both with the
// same return codes must give the same logs, exit codes, restarts and final
// journal; and a simulation leaves the job's tree as it was.
#include <algorithm>
#include <chrono>
#include <map>
#include <random>

#include "simulate_build.h"
#include "simulate_fixture.h"

namespace {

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
        ExpectSameRuns(simulated, realRuns, job.autonomic, "gf.arg", context);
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

// FWPATH names the directory the run keeps its log in: the log, which the run
// creates before it lists, is one of the files listed. 49 files, the argument
// file and the log are more than the run stages.
TEST_F(SimulateTest, TheRunsOwnLogIsAmongTheFilesOfItsDirectory) {
    for (int i = 0; i < 49; ++i) WriteFile("update" + std::to_string(i) + ".txt", "update\n");
    WriteArgFile("{dir}", {"0 000 " + CommandEndingWith(0)});
    ExpectSimulatedAsRun("", "{dir} {dir}/gf.arg", "gf.arg");
    EXPECT_NE(LogText().find("ERROR more than 50 files in "), std::string::npos) << LogText();
}

// What the runner cannot write it does not write, and the simulation says so:
// a run log that cannot be opened (a directory of its name) is not written,
// and a read-only file in the copy's way is left as it is and kept.
TEST_F(SimulateTest, WritesTheRunnerCannotMakeAreNotMadeInTheSimulation) {
    fs::create_directories(JobDir() / "Ostmerrow.log");
    WriteFile("fw/update.txt", "new\n");
    WriteFile("fw/other.txt", "other\n");
    WriteFile("update.txt", "old\n");
    fs::permissions(JobDir() / "update.txt", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    WriteArgFile("{dir}/fw", {"0 000 " + CommandEndingWith(0)});
    const JsonValue report = ExpectSimulatedAsRun("", "{dir} {dir}/gf.arg", "gf.arg");
    fs::permissions(JobDir() / "update.txt", fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(report["runs"].items[0]["log"].text, "");
    EXPECT_EQ(ReadFile("update.txt"), "old\n");
    fs::remove(JobDir() / "Ostmerrow.log");
    // With a log: the refused copy and the file kept are in it.
    fs::permissions(JobDir() / "update.txt", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    WriteArgFile("{dir}/fw", {"0 000 " + CommandEndingWith(0)});
    const JsonValue logged = ExpectSimulatedAsRun("", "{dir} {dir}/gf.arg", "gf.arg");
    fs::permissions(JobDir() / "update.txt", fs::perms::owner_write, fs::perm_options::add);
    const std::string log = logged["runs"].items[0]["log"].text;
    EXPECT_NE(log.find("ERROR 5 copying file "), std::string::npos) << log;
    EXPECT_NE(log.find("Keep update.txt, this run did not stage it"), std::string::npos) << log;
    EXPECT_NE(log.find("delete file other.txt returns 0"), std::string::npos) << log;
}

// The agent's program lies in a directory that does not exist: the copy
// fails with the error number of the build's own system.
TEST_F(SimulateTest, AnAgentCopyIntoAMissingDirectoryFailsAsOnTheSystem) {
    InstallAgent();
    StartAgentNow();
    const std::string program = (JobDir() / "missing" / "Tessavane.exe").string();
    SetAgentProgramPath(program);
    WriteFile("fw/newagent.exe", "new agent\n");
    WriteArgFile("{dir}/fw", {"0 000 flag CopyAgent {dir}/fw/newagent.exe"});
    const JsonValue report = ExpectSimulatedAsRun("--service running --service-binary " + program,
                                                  "{dir} {dir}/gf.arg", "gf.arg");
    EXPECT_NE(report["runs"].items[0]["log"].text.find(" . . . returned "), std::string::npos);
}

// The interpreter answers that it cannot find the command, but the lookup
// finds its program part (here a directory of that name): the runner keeps
// the interpreter's own answer, and so does the simulation.
TEST_F(SimulateTest, ANotFoundAnswerIsTheBuildsOwnInterpretersAnswer) {
    fs::create_directories(JobDir() / "tool");
    WriteFile("fw/update.txt", "update\n");
    WriteArgFile("{dir}/fw", {"0 000 tool -x"});
    const JsonValue report = ExpectSimulatedAsRun("--not-found tool", "{dir} {dir}/gf.arg", "gf.arg");
    EXPECT_NE(report["runs"].items[0]["log"].text.find(" . . . returned " + std::to_string(NotFoundAnswer())),
              std::string::npos)
        << report["runs"].items[0]["log"].text;
}

}  // namespace
