// A run that an omit item out of range ends at once: the entry gets exit code
// 1 back, and none of the run's remaining steps happen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "fake/fake_platform.h"
#include "job/run_sequence.h"
#include "run/codes.h"

namespace {

TEST(EndedAtOnce, TheRunEndsWithExitCode1AndSkipsItsRemainingSteps) {
    for (const bool autonomic : {false, true}) {
        SCOPED_TRACE(autonomic ? "autonomic" : "plain");
        const std::string text =
            "[Runtime]\r\nFWPATH=/fw\r\n[Commands]\r\n0 000 flag abort_ne 0 omit_ret_codes 1, 4294967296\r\n"
            "0 000 first.exe\r\n0 000 second.exe\r\n0 000 third.exe\r\n[Manager]\r\n";
        Fake().Reset();
        Fake().argumentFile = std::vector<char>(text.begin(), text.end());
        Fake().listedFiles = {"update.txt"};
        Fake().runResults = {7};
        RunState run;
        run.autonomic = autonomic;
        run.startDirectory = "/start";
        run.workingDirectory = "/work";
        run.argumentFileName = "/work/gf.arg";
        run.logFile = kFakeLog;

        testing::internal::CaptureStderr();
        EXPECT_EQ(RunJob(run), ExitEndedAtOnce);
        EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("strtoul: ", 0), 0u);
        EXPECT_TRUE(run.endedAtOnce);

        // The first command's code reached the range error; no later one ran.
        const std::string after(Fake().argumentFile->begin(), Fake().argumentFile->end());
        EXPECT_NE(after.find("1 000 first.exe\r\n0 000 second.exe"), std::string::npos) << after;
        const auto& calls = Fake().calls;
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "run second.exe"), 0);
        // The journal went to the disk, the argument file and the log were let go.
        const auto lastFlush = std::find_if(calls.rbegin(), calls.rend(),
                                            [](const std::string& call) { return call.rfind("flush ", 0) == 0; });
        ASSERT_NE(lastFlush, calls.rend());
        EXPECT_EQ(*lastFlush, "flush " + after);
        EXPECT_NE(std::find(calls.begin(), calls.end(), "close argument file"), calls.end());
        EXPECT_EQ(run.logFile, platform::kNoLogFile);
        // No cleanup, no return to the start directory, no closing line.
        EXPECT_EQ(std::find(calls.begin(), calls.end(), "cd /start"), calls.end());
        const std::string log = Fake().log;
        EXPECT_EQ(log.find("Keep "), std::string::npos) << log;
        EXPECT_EQ(log.find("Current directory"), std::string::npos) << log;
        EXPECT_EQ(log.find("returns error"), std::string::npos) << log;
    }
}

}  // namespace
