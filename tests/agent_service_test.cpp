// The agent flag commands StopAgent, StartAgent and CopyAgent on the agent
// service "Tessavane": what they do to the service and what they write into
// the journal, in both styles.
#include <string>
#include <vector>

#include "service_fixture.h"

namespace {

class AgentServiceTest : public MachineFixture {
protected:
    std::string InJob(const std::string& name) const { return (JobDir() / name).string(); }
};

using Codes = std::vector<std::string>;

TEST_F(AgentServiceTest, StopAndStartGiveTheServiceManagersAnswers) {
    InstallAgent();
    RunPlainJob({"0 000 flag StopAgent", "0 000 flag StartAgent", "0 000 flag StartAgent2 abort_ne 0",
                 "0 000 flag StopAgentNow", "0 000 {probe} exit 3"});
    EXPECT_EQ(ReturnedCodes(), (Codes{"1062", "0", "1056", "0", "3"}));
    EXPECT_EQ(JournalCodes(), (Codes{"1 106", "1 000", "1 105", "1 000", "1 003"}));
    // The agent results are only written down: the walk went on, and the
    // flag text of StartAgent2 defined no rule.
    EXPECT_EQ(LoggedExitCode(), 0u);
    EXPECT_EQ(AgentState(), "stopped");
}

TEST_F(AgentServiceTest, StartWaitsWhileAStopIsPending) {
    InstallAgent();
    StartAgentNow();
    BeginAgentStop();
    RunPlainJob({"0 000 flag StartAgent"});
    EXPECT_EQ(ReturnedCodes(), (Codes{"0"}));
    EXPECT_EQ(AgentState(), "running");
}

TEST_F(AgentServiceTest, StartRightAfterStopWaitsForTheStopToEnd) {
    InstallAgent();
    StartAgentNow();
    RunPlainJob({"0 000 flag StopAgent", "0 000 flag StartAgent", "0 000 flag StopAgent"});
    EXPECT_EQ(ReturnedCodes(), (Codes{"0", "0", "0"}));
    EXPECT_EQ(AgentState(), "stopped");
}

TEST_F(AgentServiceTest, AMissingServiceGivesTheOpenErrorOr55) {
    RunPlainJob({"0 000 flag StopAgent", "0 000 flag StartAgent", "0 000 flag CopyAgent " + InJob("gf.arg")});
    EXPECT_EQ(ReturnedCodes(), (Codes{"1060", "1060", "1060"}));
    EXPECT_EQ(LoggedExitCode(), 0u);
    const Run run = RunAutonomicJob({"0 000 flag StopAgent", "0 000 flag StartAgent",
                                     "0 000 flag CopyAgent " + InJob("gf.arg"), "0 000 {probe} exit 4"});
    EXPECT_EQ(JournalCodes(), (Codes{"1 055", "1 055", "1 055", "1 004"}));
    EXPECT_EQ(run.exitCode, 0u);
}

TEST_F(AgentServiceTest, CopyAgentReplacesTheConfiguredProgramFile) {
    InstallAgent();
    WriteFile("new agent.exe", "new agent\n");
    RunPlainJob({"0 000 flag CopyAgent " + InJob("new agent.exe")});
    EXPECT_EQ(ReturnedCodes(), (Codes{"0"}));
    EXPECT_EQ(ReadFile("agent/Tessavane.exe"), "new agent\n");
    EXPECT_EQ(ReadFile("new agent.exe"), "new agent\n");
    EXPECT_EQ(AgentState(), "stopped");
}

TEST_F(AgentServiceTest, CopyAgentFailuresLeaveTheProgramFileAlone) {
    InstallAgent();
    const std::string original = ReadFile("agent/Tessavane.exe");
    fs::create_directories(JobDir() / "a directory");
    WriteFile("new.exe", "new agent\n");
    RunPlainJob({"0 000 flag CopyAgent " + InJob("missing.exe"), "0 000 flag CopyAgent",
                 "0 000 flag CopyAgent " + InJob("a directory"), "0 000 flag CopyAgent " + AgentProgramPath()});
    // A missing file is 2; a directory cannot be copied (access denied); a
    // file copied onto itself is refused rather than truncated.
    EXPECT_EQ(ReturnedCodes(), (Codes{"2", "2", "5", "32"}));
    EXPECT_EQ(ReadFile("agent/Tessavane.exe"), original);

    // A configuration that does not fit into 512 bytes: no copy is made.
    SetAgentProgramPath(InJob(std::string(500, 'p') + ".exe"));
    RunPlainJob({"0 000 flag CopyAgent " + InJob("new.exe")});
    EXPECT_EQ(ReturnedCodes().back(), "122");
    EXPECT_EQ(ReadFile("agent/Tessavane.exe"), original);

    const Run run =
        RunAutonomicJob({"0 000 flag CopyAgent " + InJob("missing.exe"), "0 000 flag CopyAgent " + InJob("new.exe")});
    EXPECT_EQ(JournalCodes(), (Codes{"1 055", "1 055"}));
    EXPECT_EQ(run.exitCode, 0u);
}

// The configured program file being the journal or the run log of the very
// run: the copy is refused with a sharing violation, as every copy over a file
// the run holds, and the walk goes on with both files whole.
TEST_F(AgentServiceTest, CopyAgentOverAFileTheRunHoldsIsRefused) {
    InstallAgent();
    WriteFile("new.exe", "new agent\n");
    for (const char* held : {"gf.arg", "Ostmerrow.log"}) {
        SCOPED_TRACE(held);
        fs::remove(JobDir() / "Ostmerrow.log");
        SetAgentProgramPath(InJob(held));
        RunPlainJob({"0 000 flag CopyAgent " + InJob("new.exe"), "0 000 {probe} exit 3"});
        EXPECT_EQ(ReturnedCodes(), (Codes{"32", "3"})) << LogText();
        EXPECT_EQ(JournalCodes(), (Codes{"1 032", "1 003"})) << ReadFile("gf.arg");
        EXPECT_EQ(LoggedExitCode(), 0u);
        EXPECT_EQ(LogText().find("new agent"), std::string::npos);
    }
}

}  // namespace
