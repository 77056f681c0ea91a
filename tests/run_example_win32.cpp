// run-example.cmd of the packages, run as an administrator runs it from the
// unpacked ZIP: into folders whose names hold the interpreter's own
// characters, and refusing a folder inside the package.
#include <string>

#include "job_fixture.h"

namespace {

class RunExample : public JobFixture {
protected:
    // The package's layout: bin\ with the programs, examples\ with the
    // script and the job.
    void SetUp() override {
        JobFixture::SetUp();
        const fs::path bin = Package() / "bin";
        fs::create_directories(bin);
        fs::copy_file(ProgramPath(), bin / OSTMERROW_PROGRAM_FILE);
        fs::copy_file(CheckPath(), bin / OSTMERROW_CHECK_FILE);
        const fs::path examples = fs::path(OSTMERROW_SOURCE_DIR) / "examples" / "windows";
        fs::copy(examples, Package() / "examples", fs::copy_options::recursive);
    }
    fs::path Package() const { return JobDir() / "package"; }
    Run RunExampleInto(const std::string& folder) const {
        return RunProgram("\"" + (Package() / "examples" / "run-example.cmd").string() + "\"", "\"" + folder + "\"");
    }
};

// "&" would run the part behind it as a command, "^" would be dropped, and a
// trailing backslash would join the runner's two words into one.
TEST_F(RunExample, FoldersWithTheInterpretersOwnCharactersRunTheJob) {
    const struct {
        const char* given;
        const char* folder;
    } cases[] = {{"a&b", "a&b"}, {"c^d", "c^d"}, {"trail\\", "trail"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        const Run run = RunExampleInto((JobDir() / "targets").string() + "\\" + c.given);
        EXPECT_EQ(run.exitCode, 0u) << run.output << run.errors;
        const std::string log = ReadFile(std::string("targets/") + c.folder + "/Ostmerrow.log");
        EXPECT_NE(log.find("Ostmerrow returns error 0x0"), std::string::npos) << run.output << run.errors;
        EXPECT_EQ(run.errors, "");
    }
}

TEST_F(RunExample, AFolderInsideThePackageIsRefused) {
    const fs::path inside = Package() / "examples" / "job" / "inner";
    const Run run = RunExampleInto(inside.string());
    EXPECT_EQ(run.exitCode, 1u) << run.output;
    EXPECT_NE(run.errors.find("lies inside the package"), std::string::npos) << run.errors;
    EXPECT_FALSE(fs::exists(inside));
}

}  // namespace
