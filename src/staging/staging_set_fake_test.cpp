#include <gtest/gtest.h>

#include <string>

#include "fake/fake_platform.h"
#include "run/codes.h"
#include "staging/staging_set.h"

namespace {

// A listing that breaks off after some entries fails as one that cannot start:
// nothing of it is held, and the log says why.
TEST(StagingSetWithFakePlatform, ListingThatBreaksOffStagesNothing) {
    for (const bool autonomic : {false, true}) {
        SCOPED_TRACE(autonomic ? "autonomic" : "plain");
        Fake().Reset();
        Fake().listedFiles = {"one.bin", "two.bin"};
        Fake().listResult = 59;
        RunState run;
        run.autonomic = autonomic;
        run.logFile = kFakeLog;
        std::string text = "[Runtime]\r\nFWPATH=/fw\r\n";
        const std::uint32_t result = ReadBasicParameters(run, TextOfBytes(&text[0], text.size()), "/work");
        EXPECT_EQ(result, autonomic ? static_cast<std::uint32_t>(CodeAutonomicFailure) : ErrRuntimeSection);
        EXPECT_TRUE(run.stagedFiles.empty());
        EXPECT_FALSE(run.fwPath);
        EXPECT_EQ(Fake().log, std::string("ERROR 59 listing ") + (autonomic ? "/work" : "/fw") + "\n");
    }
}

}  // namespace
