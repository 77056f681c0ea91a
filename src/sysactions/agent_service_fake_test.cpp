/*
 * Checks the exact sequence of platform calls behind ControlAgentService and CopyAgentBinary, with
 * no real service involved. Each test resets the shared fake, sets the results it is to give,
 * calls the function and compares the return code and the recorded calls. The call lists are
 * compared whole, so an extra, dropped or reordered call fails a test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake/fake_platform.h"
#include "sysactions/agent_service.h"

namespace {

using platform::ServiceState;

TEST(AgentServiceWithFakePlatform, StartWaitsOneIntervalAndThenWhileAStopIsPending) {
    Fake().Reset();
    // One state for each expected query: the two pending answers each lead to another sleep and
    // query, and Stopped lets the start go ahead.
    Fake().serviceStates = {ServiceState::StopPending, ServiceState::StopPending, ServiceState::Stopped};
    RunState run;
    EXPECT_EQ(ControlAgentService(run, true), 0);
    const std::vector<std::string> expected = {"open manager",  "open service Tessavane",
                                               "sleep 100",     "query state",
                                               "sleep 100",     "query state",
                                               "sleep 100",     "query state",
                                               "start service", "close service",
                                               "close manager"};
    EXPECT_EQ(Fake().calls, expected);
}

TEST(AgentServiceWithFakePlatform, FailuresCloseWhatWasOpenedAndGive55InTheAutonomicStyle) {
    const struct {
        const char* name;
        // The fake's result member that receives the code, so that one loop can fail a different
        // step in each row.
        int FakePlatform::*failing;
        int code;
        std::vector<std::string> calls;
    } cases[] = {
        {"manager", &FakePlatform::openManagerResult, 5, {"open manager"}},
        {"service",
         &FakePlatform::openServiceResult,
         1060,
         {"open manager", "open service Tessavane", "close manager"}},
        {"stop",
         &FakePlatform::stopServiceResult,
         1062,
         {"open manager", "open service Tessavane", "stop service", "close service", "close manager"}},
    };
    // The style changes only the code, for example 1060 into 55; the calls, closing included, are
    // the same in both.
    for (bool autonomic : {false, true}) {
        for (const auto& c : cases) {
            Fake().Reset();
            Fake().*c.failing = c.code;
            RunState run;
            run.autonomic = autonomic;
            EXPECT_EQ(ControlAgentService(run, false), autonomic ? 55 : c.code) << c.name;
            EXPECT_EQ(Fake().calls, c.calls) << c.name;
        }
    }
}

TEST(AgentServiceWithFakePlatform, CopyAgentCopiesOverTheConfiguredProgramFile) {
    Fake().Reset();
    Fake().existingPaths["new-agent.exe"] = true;
    RunState run;
    EXPECT_EQ(CopyAgentBinary(run, "new-agent.exe"), 0);
    // The target /fake/agent.exe comes from the queried configuration, and the service stays open
    // until the copy is done.
    const std::vector<std::string> expected = {"open manager",  "open service Tessavane",
                                               "query config",  "copy new-agent.exe /fake/agent.exe",
                                               "close service", "close manager"};
    EXPECT_EQ(Fake().calls, expected);
}

}  // namespace
