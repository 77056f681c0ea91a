// The listing hands the program its names as 8-bit texts of the ANSI code
// page. A file whose name has no such form could not be staged, so the
// listing fails, and the run with it before any command; a directory of such a
// name is passed over like every directory.
#include <windows.h>

#include <fstream>

#include "job_fixture.h"
#include "wide_process.h"

namespace {

const wchar_t kForeignName[] = L"\u65E5\u672C";

class AnsiNames : public JobFixture {
protected:
    Run RunJob() const {
        fs::remove(JobDir() / "ran.txt");
        WriteArgFile("{dir}/fw", {"0 000 {probe} write ran.txt"});
        return RunPlain();
    }
};

TEST_F(AnsiNames, FileNamedOutsideTheCodePageFailsTheListingADirectoryDoesNot) {
    if (HasAnsiForm(kForeignName)) GTEST_SKIP() << "every name has an 8-bit form in this code page";
    WriteFile("fw/plain.txt", "p");
    fs::create_directory(JobDir() / "fw" / kForeignName);
    const Run withDirectory = RunJob();
    EXPECT_EQ(withDirectory.exitCode, 0u) << LogText();
    EXPECT_TRUE(Exists("ran.txt"));
    EXPECT_NE(LogText().find("delete file plain.txt returns 0\n"), std::string::npos) << LogText();

    std::ofstream(JobDir() / "fw" / (std::wstring(kForeignName) + L".txt")) << "f";
    const Run withFile = RunJob();
    EXPECT_EQ(withFile.exitCode, kErrArgFile);
    EXPECT_NE(LogText().find("ERROR 1113 listing "), std::string::npos) << LogText();
    EXPECT_FALSE(Exists("ran.txt"));
}

}  // namespace
