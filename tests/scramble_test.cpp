// The scrambler as a packager runs it: files it scrambles reach a job's
// execution directory exactly as they were, and every refusal is a message and
// an exit code with no output file left.
#include <string>
#include <vector>

#include "job_fixture.h"
#include "job_fixture_system.h"
#include "ostmerrow_version.h"

namespace {

std::string AllByteValues() {
    std::string bytes;
    for (int value = 0; value < 256; ++value) bytes += static_cast<char>(value);
    return bytes;
}

class Scrambler : public JobFixture {
protected:
    static std::string ScramblerPath() {
        return (fs::path(ProgramPath()).parent_path() / OSTMERROW_SCRAMBLE_FILE).string();
    }
    Run Scramble(const std::string& args) const { return RunProgram(ScramblerPath(), args); }
};

// Scrambled with either type by the tool, staged by a plain-style run (which
// aborts, so the staged copies stay for a look), each file is as it was.
TEST_F(Scrambler, FilesScrambledByTheToolAreStagedByteForByte) {
    const struct {
        const char* name;
        const char* type;
        std::string bytes;
    } files[] = {
        {"one.bin", "1", "type one\r\n" + AllByteValues()},
        {"two.bin", "2", AllByteValues() + "type two"},
        {"marker-at-end.txt", "1", "a plain file that ends like a marked one #VRIM_LIC#"},
    };
    fs::create_directories(JobDir() / "fw");
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        WriteFile(std::string("plain/") + file.name, file.bytes);
        const Run run = Scramble(std::string("--type ") + file.type + " plain/" + file.name + " fw/" + file.name);
        EXPECT_EQ(run.exitCode, 0u) << run.errors;
        EXPECT_NE(ReadFile(std::string("fw/") + file.name), file.bytes);
        const Run info = Scramble(std::string("--info fw/") + file.name);
        EXPECT_NE(info.output.find(std::string("marked, type ") + file.type), std::string::npos) << info.output;
    }
    WriteArgFile("{dir}/fw", {"0 000 flag abort_ne 0", "0 000 {probe} exit 3"});
    const Run job = RunPlain();
    EXPECT_EQ(job.exitCode, 2u) << job.errors << LogText();
    for (const auto& file : files) EXPECT_EQ(ReadFile(file.name), file.bytes) << file.name;
}

TEST_F(Scrambler, RefusalsExitWithTheirCodeAndLeaveNoOutput) {
    WriteFile("plain.txt", "plain");
    const struct {
        const char* args;
        std::uint32_t exitCode;
        const char* says;
    } cases[] = {
        {"", 4, "give one of --type, --unscramble and --info"},
        {"--type 3 plain.txt out.bin", 4, "neither 1 nor 2"},
        {"--type 1 plain.txt", 4, "--type takes two operands, IN and OUT"},
        {"--type 1 plain.txt ./plain.txt", 4, "are the same file"},
        {"--type 1 missing.txt out.bin", 1, "cannot read"},
        {"--unscramble plain.txt out.bin", 1, "is not marked"},
        {"--type 2 plain.txt missing/out.bin", 1, "cannot create a file beside"},
        {"--info missing.txt", 1, "cannot read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const Run run = Scramble(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_NE(run.errors.find(c.says), std::string::npos) << run.errors;
        // A system error is named in words, never as a bare number.
        EXPECT_EQ(run.errors.find("(error "), std::string::npos) << run.errors;
        EXPECT_EQ(run.output, "");
        EXPECT_FALSE(Exists("out.bin"));
        EXPECT_EQ(ReadFile("plain.txt"), "plain");
    }
}

// A device or FIFO named as OUT is the machine's: refused, and left as it
// is. `--info` on one says that staging passes it over.
TEST_F(Scrambler, SpecialFilesAreNeitherReplacedNorTakenForUpdateFiles) {
    WriteFile("plain.txt", "plain");
    const std::string special = MakeSpecialFile(JobDir());
    const Run run = Scramble("--type 1 plain.txt \"" + special + "\"");
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_NE(run.errors.find("is not a regular file: it is left as it is"), std::string::npos) << run.errors;
    EXPECT_FALSE(fs::is_regular_file(special));
    for (const std::string& file : {special, std::string(".")}) {
        const Run info = Scramble("--info \"" + file + "\"");
        EXPECT_EQ(info.exitCode, 0u) << info.errors;
        EXPECT_EQ(info.output, file + ": not a regular file, staging passes it over\n");
    }
}

TEST_F(Scrambler, VersionAndHelpGoToStandardOutput) {
    const Run version = Scramble("--version");
    EXPECT_EQ(version.exitCode, 0u);
    EXPECT_EQ(version.output, std::string(OSTMERROW_VERSION_TEXT) + "\n");
    const Run help = Scramble("--help");
    EXPECT_EQ(help.exitCode, 0u);
    EXPECT_NE(help.output.find("--unscramble IN OUT"), std::string::npos) << help.output;
    EXPECT_EQ(help.errors, "");
}

}  // namespace
