/*
 * Runs RestartSystem against the shared fake, failing one step at a time, and compares the
 * returned code and the whole list of recorded calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake/fake_platform.h"
#include "sysactions/restart.h"

namespace {

// Each step that fails ends the restart with its code; the token is closed on
// every path after it was opened.
TEST(RestartSystemWithFakePlatform, TheFirstFailingStepGivesItsCode) {
    const struct {
        const char* name;
        // Null in the success row; otherwise the fake's result member that is made to fail.
        int FakePlatform::*failing;
        std::vector<std::string> calls;
    } cases[] = {
        {"success",
         nullptr,
         {"token", "lookup privilege", "enable privilege", "restart", "disable privilege", "close token"}},
        {"token", &FakePlatform::tokenResult, {"token"}},
        {"lookup", &FakePlatform::lookupPrivilegeResult, {"token", "lookup privilege", "close token"}},
        {"privilege not held",
         &FakePlatform::enablePrivilegeResult,
         {"token", "lookup privilege", "enable privilege", "close token"}},
        {"shutdown",
         &FakePlatform::restartResult,
         {"token", "lookup privilege", "enable privilege", "restart", "close token"}},
        {"disable",
         &FakePlatform::disablePrivilegeResult,
         {"token", "lookup privilege", "enable privilege", "restart", "disable privilege", "close token"}},
    };
    for (const auto& c : cases) {
        Fake().Reset();
        // One code serves all failing rows, since the call list shows how far the chain came.
        if (c.failing != nullptr) Fake().*c.failing = 1314;
        // The success and disable rows expect the same calls, so only this code tells them apart.
        EXPECT_EQ(RestartSystem(), c.failing != nullptr ? 1314 : 0) << c.name;
        EXPECT_EQ(Fake().calls, c.calls) << c.name;
    }
}

}  // namespace
