// The checker on a device name: no file on a disk, refused at once.
#include <string>

#include "job_fixture.h"

namespace {

using CheckInput = JobFixture;

TEST_F(CheckInput, ReadsRegularFilesOnly) {
    for (const std::string name : {"NUL", "\\\\.\\NUL", "."}) {
        SCOPED_TRACE(name);
        const Run run = RunProgram(CheckPath(), "--plan --format=json " + name);
        EXPECT_EQ(run.exitCode, 3u) << run.errors;
        EXPECT_NE(run.errors.find(name + ": error: cannot be read: not a regular file\n"), std::string::npos)
            << run.errors;
        EXPECT_EQ(run.output, "");
    }
}

}  // namespace
