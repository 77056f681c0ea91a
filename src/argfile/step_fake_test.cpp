// The command step against a recording platform: what reaches the disk before
// a command or an agent operation runs, and an interpreter that cannot start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "argfile/step.h"
#include "fake/fake_platform.h"
#include "rules/rule_slots.h"
#include "run/codes.h"

namespace {

// The journal's view and the record passed to the step share the bytes of `text_`, so a recorded
// flush shows the record as it stood at that moment.
class StepWithFakePlatform : public ::testing::Test {
protected:
    void SetUp() override {
        Fake().Reset();
        run_.logFile = kFakeLog;
        run_.journal = &journal_;
    }

    // Runs the record as the only text of the journal; gives the verdict.
    std::int32_t Execute(const std::string& recordLine) {
        text_ = recordLine + "\r\n";
        // Set anew for each record, since assigning to `text_` may move its characters.
        journal_.view = &text_[0];
        journal_.size = text_.size();
        return ExecuteCommandRecord(run_, &text_[0], recordLine.size());
    }
    // Cuts off the CR LF that Execute added; needs an Execute call before it.
    std::string Record() const { return text_.substr(0, text_.size() - 2); }
    std::string Log() const { return Fake().log; }

    RunState run_;
    platform::ArgumentFile journal_;
    std::string text_;
};

TEST_F(StepWithFakePlatform, TheStartedMarkReachesTheDiskBeforeTheCommandRuns) {
    Fake().runResult = 7;
    EXPECT_EQ(Execute("0 000 tool x"), 0);
    ASSERT_GE(Fake().calls.size(), 2u);
    EXPECT_EQ(Fake().calls[0], "flush 1 000 tool x\r\n");
    EXPECT_EQ(Fake().calls[1], "run tool x");
    // The code is written in place with three digits, 7 as "007", so the text behind it does not
    // move.
    EXPECT_EQ(Record(), "1 007 tool x");
}

TEST_F(StepWithFakePlatform, AnAgentCommandActsOnlyAfterTheMarkReachedTheDisk) {
    EXPECT_EQ(Execute("0 000 flag StopAgent"), 0);
    ASSERT_GE(Fake().calls.size(), 2u);
    EXPECT_EQ(Fake().calls[0], "flush 1 000 flag StopAgent\r\n");
    // The flush has to come first here too, although a flag command starts no interpreter.
    EXPECT_EQ(Fake().calls[1], "open manager");
}

TEST_F(StepWithFakePlatform, ARestartStartsOnlyAfterTheMarkReachedTheDisk) {
    run_.rules.slots[SlotOf("Reboot")] = 1;
    EXPECT_EQ(Execute("0 000 update tool"), VerdictRestarting);  // skipped by mode, restarted by the rule
    // The step itself does not flush for a skipped record, so the leading flush comes from the
    // evaluation of the rules.
    const std::vector<std::string> expected = {
        "flush 1 000 update tool\r\n", "token",      "lookup privilege", "enable privilege", "restart",
        "disable privilege",           "close token"};
    EXPECT_EQ(Fake().calls, expected);
}

TEST_F(StepWithFakePlatform, SkippedRecordsNeedNoFlushOfTheirOwn) {
    EXPECT_EQ(Execute("0 000 update tool"), 0);
    EXPECT_TRUE(Fake().calls.empty());
    // The started mark is still set in memory, beside the code 0.
    EXPECT_EQ(Record(), "1 000 update tool");
}

TEST_F(StepWithFakePlatform, AnInterpreterThatCannotStartGivesMinusOne) {
    Fake().runResult = -1;
    Fake().runStartError = 2;
    run_.rules.slots[SlotOf("abort_gt ")] = 0;  // -1 counts as 4294967295
    EXPECT_EQ(Execute("0 000 tool x"), VerdictAbort);
    // -1 fills the three characters of the code field as "0-1".
    EXPECT_EQ(Record(), "1 0-1 tool x");
    EXPECT_EQ(Log(), "exec command <tool x>\n... returned -1, errno 2\n . . . returned -1\n");
}

TEST_F(StepWithFakePlatform, AnAnswerOfOneIsLookedUpAndSuiteToolsTryBothRegistryLocations) {
    Fake().runResult = 1;
    // The lower-case name still counts as a suite tool, because the prefix is compared without
    // regard to case.
    EXPECT_EQ(Execute("0 000 quorlixunzip.exe -x"), 0);
    // 666 is the code left once both registry locations have failed; the verdict is still 0, as no
    // rule is set.
    EXPECT_EQ(Record(), "1 666 quorlixunzip.exe -x");
    const std::string log = Log();
    EXPECT_NE(log.find("Unknown registry key SOFTWARE\\Brandvik\\Corvane Suite\\Quorlix, error 2\n"), std::string::npos)
        << log;
    EXPECT_NE(log.find("Unknown registry key SOFTWARE\\Brandvik Kelmsworth\\Quorlix, error 2\n"), std::string::npos);

    Fake().Reset();
    Fake().runResult = 1;
    // With the tool found, the answer 1 is taken as its own code and stays "001".
    Fake().existingPaths["tool"] = true;
    EXPECT_EQ(Execute("0 000 tool -x"), 0);
    EXPECT_EQ(Record(), "1 001 tool -x");
}

}  // namespace
