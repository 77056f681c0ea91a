// Each tool's help text names its exit codes from the codes the tool uses;
// the page of the tool must list the same codes, so that neither drifts.
#include <set>
#include <sstream>
#include <string>

#include "job_fixture.h"

namespace {

class ToolHelp : public JobFixture {
protected:
    static std::string Tool(const char* file) { return (fs::path(ProgramPath()).parent_path() / file).string(); }

    // The codes of the "Exit codes:" rows of a help text ("  4  a wrong ...").
    static std::set<int> HelpCodes(const std::string& help) {
        std::set<int> codes;
        std::istringstream lines(WithoutCarriageReturns(help));
        bool inCodes = false;
        for (std::string line; std::getline(lines, line);) {
            const bool row = line.size() > 2 && line.rfind("  ", 0) == 0 && line[2] >= '0' && line[2] <= '9';
            if (inCodes && row) codes.insert(std::stoi(line));
            inCodes = line == "Exit codes:" || (inCodes && row);
        }
        return codes;
    }

    // The codes of the table under the page's "## Exit codes" ("| 4 | ...").
    static std::set<int> PageCodes(const char* page) {
        std::istringstream lines(
            ScratchDirectory::BytesOf(fs::path(OSTMERROW_SOURCE_DIR) / "docs" / page));
        std::set<int> codes;
        bool inSection = false;
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("## ", 0) == 0) inSection = line == "## Exit codes";
            if (inSection && line.size() > 2 && line[0] == '|' && line[2] >= '0' && line[2] <= '9') {
                codes.insert(std::stoi(line.substr(2)));
            }
        }
        return codes;
    }
};

TEST_F(ToolHelp, ThePagesListTheExitCodesTheHelpNames) {
    const struct {
        const char* file;
        const char* page;
    } tools[] = {
        {OSTMERROW_CHECK_FILE, "check.md"},
        {OSTMERROW_SCRAMBLE_FILE, "scramble.md"},
        {OSTMERROW_SIMULATE_FILE, "simulate.md"},
    };
    for (const auto& tool : tools) {
        SCOPED_TRACE(tool.page);
        const Run help = RunProgram(Tool(tool.file), "--help");
        EXPECT_EQ(help.exitCode, 0u) << help.errors;
        const std::set<int> codes = HelpCodes(help.output);
        EXPECT_EQ(codes.count(4), 1u) << help.output;  // a wrong command line, in every tool
        EXPECT_EQ(PageCodes(tool.page), codes) << help.output;
        // A wrong command line gives that code and the same help.
        const Run wrong = RunProgram(Tool(tool.file), "--no-such-option");
        EXPECT_EQ(wrong.exitCode, 4u);
        EXPECT_NE(wrong.errors.find(": unknown option: --no-such-option\n" + help.output), std::string::npos)
            << wrong.errors;
    }
}

}  // namespace
