// A job whose directory Windows cannot make the current directory, not even by
// its short name: the run must not carry on in another directory.
#include "job_fixture.h"

namespace {

class LongPath : public JobFixture {};

TEST_F(LongPath, AnExecutionDirectoryThatCannotBeEnteredEndsTheRun) {
    // Parts of eight characters are their own short names, so no shorter form
    // of these parts exists, and they alone are past the limit.
    std::string deep;
    for (int part = 0; deep.size() < 270; ++part) {
        deep += (deep.empty() ? "" : "/") + std::string("d") + std::to_string(1000000 + part);
    }
    const std::string execPath = (JobDir() / deep).make_preferred().string();
    WriteFile(deep + "/fw/staged.txt", "s");
    WriteFile(deep + "/gf.arg", CrLfLines({"[Runtime]", "FWPATH=" + execPath + "\\fw", "[Commands]",
                                           Expand("0 000 {probe} write ran.txt r"), "[Manager]"}));
    const Run run = RunOstmerrow("{dir} " + execPath + "\\gf.arg");
    EXPECT_EQ(run.exitCode, kErrArgFile) << run.errors;
    const std::string log = LogText();
    EXPECT_NE(log.find("ERROR 206 changing into the execution directory " + execPath + "\n"), std::string::npos) << log;
    EXPECT_EQ(LoggedExitCode(), kErrArgFile);
    EXPECT_FALSE(Exists("ran.txt")) << "the command ran in the start directory";
    EXPECT_FALSE(Exists(deep + "/ran.txt"));
    EXPECT_TRUE(Exists(deep + "/gf.arg"));
}

}  // namespace
