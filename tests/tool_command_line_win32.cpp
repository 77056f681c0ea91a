// Every tool reads its command line as the runner does: as Windows holds it,
// each word in its exact ANSI form. A fullwidth "ｊｏｂ" would otherwise reach
// a tool as "job" and have it report on the look-alike job beside the one the
// caller named; the word is refused instead, and a word of the code page (an
// accent) is taken as written.
#include <fstream>
#include <string>

#include "job_fixture.h"
#include "wide_process.h"

namespace {

class ToolCommandLine : public JobFixture {
protected:
    // Runs a program of the build with wide words, in the job directory.
    std::uint32_t RunTool(const char* file, const std::wstring& args) const {
        const fs::path program = fs::path(ProgramPath()).parent_path() / file;
        return RunAndWait(L"\"" + program.wstring() + L"\" " + args, JobDir(), ErrorFile());
    }
    fs::path ErrorFile() const { return JobDir().parent_path() / "tool-errors.txt"; }
    std::string Errors() const {
        std::ifstream in(ErrorFile(), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
};

TEST_F(ToolCommandLine, EachToolRefusesAWordWithoutAnExactAnsiForm) {
    const std::wstring lookAlike = L"\uFF4A\uFF4F\uFF42";  // fullwidth "job"
    const std::wstring exact = L"caf\u00E9";
    if (HasAnsiForm(lookAlike.c_str()) || !HasAnsiForm(exact.c_str())) {
        GTEST_SKIP() << "nothing to tell in this code page";
    }
    for (const std::wstring& directory : {std::wstring(L"job"), exact}) {
        fs::create_directories(JobDir() / directory);
        std::ofstream(JobDir() / directory / L"gf.arg", std::ios::binary)
            << CrLfLines({"[Runtime]", "FWPATH=.", "[Commands]", "0 000 x", "[Manager]"});
    }
    const struct {
        const char* file;
        std::wstring args;  ///< %s stands for the directory word
        std::uint32_t refused;
        std::uint32_t taken;
    } tools[] = {
        {OSTMERROW_CHECK_FILE, L"%s\\gf.arg", 4, 0},
        {OSTMERROW_SIMULATE_FILE, L"-- %s gf.arg", 4, 0},
        {OSTMERROW_SCRAMBLE_FILE, L"--info %s\\gf.arg", 4, 0},
    };
    for (const auto& tool : tools) {
        SCOPED_TRACE(tool.file);
        for (const std::wstring& directory : {lookAlike, exact}) {
            std::wstring args = tool.args;
            for (std::size_t at = args.find(L"%s"); at != std::wstring::npos; at = args.find(L"%s")) {
                args.replace(at, 2, directory);
            }
            const std::uint32_t exitCode = RunTool(tool.file, args);
            if (directory == lookAlike) {
                EXPECT_EQ(exitCode, tool.refused) << Errors();
                EXPECT_NE(Errors().find(" of the command line has no exact ANSI form: "), std::string::npos)
                    << Errors();
            } else {
                EXPECT_EQ(exitCode, tool.taken) << Errors();
            }
        }
    }
}

}  // namespace
