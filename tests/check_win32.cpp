// The checker on a device name: no file on a disk, refused at once. And what
// cmd.exe makes of a line: the quotes it removes, where the checker warns that
// the interpreter then does not find the program, and a start that does not wait.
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
// with one, unless it holds exactly two with none of &<>()@^| between them and
// they hold the name of a program, tested before variables are expanded; the
// cmd that `cmd /c` starts applies the rule to its own text again. The checker
// warns where the interpreter then does not find the program, which the runner
// journals 666. And `start` without /wait returns its own 0 at once.
TEST_F(CheckInput, QuotesTheInterpreterStripsAgreeWithWhatRuns) {
    const fs::path probe = fs::path(ProbePath()).filename();
    for (const char* directory : {"tools (x86)", "tool s", "direct"}) {
        fs::create_directories(JobDir() / directory);
        fs::copy_file(ProbePath(), JobDir() / directory / probe);
    }
    SetEnv("OSTMERROW_TEST_TOOLS", JobDir().string().c_str());
    const std::string parenthesis = (JobDir() / "tools (x86)" / probe).string();
    const std::string blank = (JobDir() / "tool s" / probe).string();
    const std::string variable = "%OSTMERROW_TEST_TOOLS%\\tool s\\" + probe.string();
    const struct {
        std::string command;
        const char* tag;     // appended to ran.txt when the program runs
        std::size_t column;  // of the warning; 0: none
        const char* finding;
        const char* code;  // journalled
    } cases[] = {
        {"\"" + parenthesis + "\" append ran.txt a", "a", 7, "quotes-stripped", "666"},
        {"call \"" + parenthesis + "\" append ran.txt b", "b", 0, "", "000"},
        {"\"\"" + parenthesis + "\" append ran.txt c\"", "c", 0, "", "000"},
        {"\"" + blank + "\" append ran.txt d", "d", 0, "", "000"},
        {"\"" + blank + "\" append \"ran.txt\" e", "e", 7, "quotes-stripped", "666"},
        // A variable between the quotes: never a program's name to cmd.
        {"\"" + variable + "\" append ran.txt f", "f", 7, "quotes-stripped", "666"},
        {"\"" + variable + "\"", "", 7, "quotes-stripped", "666"},
        {"\"\"" + variable + "\" append ran.txt g\"", "g", 0, "", "000"},
        // The runner looks for the program where the variable points.
        {"%OSTMERROW_TEST_TOOLS%\\direct\\" + probe.string() + " exit 1", "", 0, "", "001"},
        // The text behind cmd /c, read by the cmd it starts.
        {"cmd /c \"" + parenthesis + "\" append ran.txt h", "h", 14, "quotes-stripped", "666"},
        {"CMD.EXE /C \"\"" + parenthesis + "\" append ran.txt i\"", "i", 0, "", "000"},
        {"cmd /c \"" + blank + "\" exit 1", "", 0, "", "001"},
        // start gives its own 0 unless it waits.
        {"start \"\" /wait \"" + blank + "\" exit 3", "", 0, "", "003"},
        {"start \"\" \"" + blank + "\" exit 3", "", 7, "start-without-wait", "000"},
    };
    std::vector<std::string> records;
    for (const auto& c : cases) records.push_back("0 000 " + c.command);
    WriteFile("fw/none", "");
    WriteArgFile("{dir}/fw", records);
    const Run check = RunProgram(CheckPath(), "gf.arg");
    RunPlain();
    std::set<std::string> ran;
    std::istringstream lines(WithoutCarriageReturns(ReadFile("ran.txt")));
    for (std::string line; std::getline(lines, line);) ran.insert(line);
    const std::string journal = ReadFile("gf.arg");
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(records[i]);
        const std::string line = "gf.arg:" + std::to_string(5 + i) + ":";
        const std::size_t warning = check.output.find(line);
        const std::size_t warningEnd = check.output.find('\n', warning);
        const std::string shown =
            warning == std::string::npos ? std::string() : check.output.substr(warning, warningEnd - warning);
        if (cases[i].column == 0) {
            EXPECT_EQ(shown, "") << check.output;
        } else {
            EXPECT_EQ(shown.rfind(line + std::to_string(cases[i].column) + ": warning: ", 0), 0u) << check.output;
            EXPECT_NE(shown.find(std::string("[") + cases[i].finding + "]"), std::string::npos) << shown;
        }
        if (*cases[i].tag != '\0') {
            EXPECT_EQ(ran.count(cases[i].tag), cases[i].column == 0 ? 1u : 0u) << LogText();
        }
        EXPECT_NE(journal.find("\r\n1 " + std::string(cases[i].code) + " " + Expand(cases[i].command) + "\r\n"),
                  std::string::npos)
            << journal;
    }
}

}  // namespace
