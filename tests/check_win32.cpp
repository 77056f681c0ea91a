// The checker on a device name: no file on a disk, refused at once. And the
// quotes cmd.exe removes: the checker warns where the interpreter then does
// not find the program.
#include <set>
#include <sstream>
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

// cmd /c removes the first and the last double quote of a line that begins
// with one, unless it holds exactly two with none of &<>()@^| between them.
TEST_F(CheckInput, QuotesTheInterpreterStripsAgreeWithWhatRuns) {
    const fs::path probe = fs::path(ProbePath()).filename();
    for (const char* directory : {"tools (x86)", "tool s"}) {
        fs::create_directories(JobDir() / directory);
        fs::copy_file(ProbePath(), JobDir() / directory / probe);
    }
    const std::string parenthesis = (JobDir() / "tools (x86)" / probe).string();
    const std::string blank = (JobDir() / "tool s" / probe).string();
    const struct {
        std::string record;
        const char* tag;
        bool stripped;
    } cases[] = {
        {"0 000 \"" + parenthesis + "\" append ran.txt a", "a", true},
        {"0 000 call \"" + parenthesis + "\" append ran.txt b", "b", false},
        {"0 000 \"\"" + parenthesis + "\" append ran.txt c\"", "c", false},
        {"0 000 \"" + blank + "\" append ran.txt d", "d", false},
        {"0 000 \"" + blank + "\" append \"ran.txt\" e", "e", true},
    };
    std::vector<std::string> records;
    for (const auto& c : cases) records.push_back(c.record);
    WriteFile("fw/none", "");
    WriteArgFile("{dir}/fw", records);
    const Run check = RunProgram(CheckPath(), "gf.arg");
    RunPlain();
    std::set<std::string> ran;
    std::istringstream lines(WithoutCarriageReturns(ReadFile("ran.txt")));
    for (std::string line; std::getline(lines, line);) ran.insert(line);
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(records[i]);
        const std::string warning =
            "gf.arg:" + std::to_string(5 + i) + ":7: warning: cmd /c removes the first and the last double quote";
        EXPECT_EQ(check.output.find(warning) != std::string::npos, cases[i].stripped) << check.output;
        EXPECT_EQ(ran.count(cases[i].tag) == 0, cases[i].stripped) << LogText();
    }
}

}  // namespace
