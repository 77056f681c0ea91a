// A command that changes the size of the argument file it runs from. On Windows
// the run's share mode keeps every command from writing it; the host lock is
// advisory, so the runner itself must notice and never touch the mapped view
// past the file's end.
#include "job_fixture.h"

namespace {

class JournalSize : public JobFixture {};

TEST_F(JournalSize, ACommandThatResizesTheArgumentFileEndsTheRunThroughTheEndSteps) {
    const struct { const char* newSize; } cases[] = {{"0"}, {"60"}, {"100000"}};
    for (const auto& c : cases) {
        WriteFile("fw/keep", "k");
        WriteArgFile(Expand("{dir}/fw"), {
                                             "0 000 {probe} write before.txt b",
                                             std::string("0 000 {probe} resize {dir}/gf.arg ") + c.newSize,
                                             "0 000 {probe} write after.txt a",
                                         });
        std::remove((JobDir() / "after.txt").string().c_str());
        const std::size_t logBefore = LogText().size();
        const Run run = RunPlain();
        EXPECT_EQ(run.exitCode, ProcessExitCode(kErrArgFile)) << c.newSize << run.errors;
        const std::string log = LogText().substr(logBefore);
        EXPECT_NE(log.find("ERROR : argument file changed its size from "), std::string::npos) << log;
        EXPECT_EQ(LoggedExitCode(), kErrArgFile) << log;
        EXPECT_TRUE(Exists("before.txt"));
        EXPECT_FALSE(Exists("after.txt")) << c.newSize;
        // The end steps ran: the staged copy of a failed run stays.
        EXPECT_TRUE(Exists("keep")) << c.newSize;
    }
}

}  // namespace
