// The simulator against the runner on crafted jobs, where the outcome depends
// on the machine the job meets; and a simulation leaves the job's tree as it was.
#include <algorithm>
#include <chrono>
#include <map>

#include "simulate_build.h"
#include "simulate_fixture.h"

namespace {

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
    EXPECT_EQ(RunProgram(SimulatePath(), "--runs 0 -- x").exitCode, 4u);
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
    const JsonValue report =
        ExpectSimulatedAsRun("--service running --service-binary " + program, "{dir} {dir}/gf.arg", "gf.arg");
    EXPECT_NE(report["runs"].items[0]["log"].text.find(" . . . returned "), std::string::npos);
}

// The agent runs: on Windows its process holds its program, and a copy over
// it is refused (32); the host's stand-in runs no program. Either way the
// simulation gives the runner's answer.
TEST_F(SimulateTest, AnAgentCopyOverTheProgramOfTheRunningAgentIsAsOnTheSystem) {
    InstallAgent();
    StartAgentNow();
    WriteFile("fw/newagent.exe", "new agent\n");
    WriteArgFile("{dir}/fw", {"0 000 flag CopyAgent {dir}/fw/newagent.exe"});
    const JsonValue report = ExpectSimulatedAsRun("--service running --service-binary " + AgentProgramPath(),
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
