// The checker on names that are no regular file: a FIFO would wait forever
// for a writer and /dev/zero never ends; both are refused at once.
#include <sys/stat.h>

#include <string>

#include "job_fixture.h"

namespace {

using CheckInput = JobFixture;

TEST_F(CheckInput, ReadsRegularFilesOnly) {
    ASSERT_EQ(mkfifo((JobDir() / "pipe").c_str(), 0600), 0);
    for (const std::string name : {"pipe", "/dev/zero", "/dev/null", "."}) {
        SCOPED_TRACE(name);
        // The time limit only keeps a checker that waits from holding up the suite.
        const Run run = RunProgram("timeout 60 " + CheckPath(), "--plan --format=json " + name);
        EXPECT_EQ(run.exitCode, 3u) << run.errors;
        EXPECT_NE(run.errors.find(name + ": error: cannot be read: not a regular file\n"), std::string::npos)
            << run.errors;
        EXPECT_EQ(run.output, "");
    }
}

}  // namespace
