#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "fake/fake_platform.h"
#include "run/codes.h"
#include "staging/staging_set.h"

namespace {

std::string Logged(std::FILE* log) {
    std::string text;
    std::rewind(log);
    for (int c; (c = std::fgetc(log)) != EOF;) text += static_cast<char>(c);
    return text;
}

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
        run.logFile = std::tmpfile();
        ASSERT_NE(run.logFile, nullptr);
        std::string text = "[Runtime]\r\nFWPATH=/fw\r\n";
        const std::uint32_t result = ReadBasicParameters(run, TextOfBytes(&text[0], text.size()), "/work");
        EXPECT_EQ(result, autonomic ? static_cast<std::uint32_t>(CodeAutonomicFailure) : ErrRuntimeSection);
        EXPECT_TRUE(run.stagedFiles.empty());
        EXPECT_FALSE(run.fwPath);
        EXPECT_EQ(Logged(run.logFile), std::string("ERROR 59 listing ") + (autonomic ? "/work" : "/fw") + "\n");
        std::fclose(run.logFile);
    }
}

}  // namespace
