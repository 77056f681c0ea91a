// A file-size limit below an update file: writes past it fail as writes (the
// programs do not die of the limit's signal), so a staged copy is left empty
// and the scrambler leaves neither a temporary nor OUT behind.
#include <string>

#include "job_fixture.h"
#include "ostmerrow_version.h"

namespace {

// Under 3 MiB whether the shell counts its blocks in 512 or 1024 bytes.
const char kLimit[] = "ulimit -f 2048 && ";
constexpr std::size_t kBigSize = 3 * 1024 * 1024;

std::string BigContent() {
    std::string bytes(kBigSize, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7919) >> 4);
    return bytes;
}

class FileSizeLimit : public JobFixture {
protected:
    static std::string ScramblerPath() {
        return (fs::path(ProgramPath()).parent_path() / OSTMERROW_SCRAMBLE_FILE).string();
    }
    bool LogHas(const std::string& text) const { return LogText().find(text) != std::string::npos; }
};

// The big plain file and the big marked file fail, each named in the log and
// left empty; the small file after them is staged whole and the walk goes on.
TEST_F(FileSizeLimit, StagedCopyPastTheLimitIsLeftEmptyAndTheRunGoesOn) {
    const std::string big = BigContent();
    std::string marked = big;
    for (char& c : marked) c = static_cast<char>(static_cast<unsigned char>(c) ^ 0xA5);
    WriteFile("fw/big.bin", big);
    WriteFile("fw/marked.bin", marked + "#VRIM_LIC#");
    WriteFile("fw/small.txt", "small\n");
    WriteArgFile("{dir}/fw", {"0 000 flag abort_ne 0", "0 000 {probe} exit 3"});
    const Run run = RunProgram(kLimit + ProgramPath(), JobDir().string() + " " + (JobDir() / "gf.arg").string());
    EXPECT_EQ(run.exitCode, 2u) << run.errors << LogText();
    for (const char* name : {"big.bin", "marked.bin"}) {
        EXPECT_TRUE(Exists(name)) << name;
        EXPECT_EQ(fs::file_size(JobDir() / name), 0u) << name;
        EXPECT_TRUE(LogHas(" copying file " + (JobDir() / name).string() + "\n")) << LogText();
    }
    EXPECT_EQ(ReadFile("small.txt"), "small\n");
    EXPECT_TRUE(LogHas(" . . . returned 3\n")) << LogText();
}

TEST_F(FileSizeLimit, ScramblerPastTheLimitLeavesOutAsItWas) {
    WriteFile("big.bin", BigContent());
    WriteFile("kept.bin", "kept");
    for (const char* out : {"new.bin", "kept.bin"}) {
        SCOPED_TRACE(out);
        const Run run = RunProgram(kLimit + ScramblerPath(), std::string("--type 1 big.bin ") + out);
        EXPECT_EQ(run.exitCode, 1u) << run.errors;
        EXPECT_NE(run.errors.find("File too large"), std::string::npos) << run.errors;
        EXPECT_FALSE(Exists(std::string(out) + ".scramble-0.tmp"));
    }
    EXPECT_FALSE(Exists("new.bin"));
    EXPECT_EQ(ReadFile("kept.bin"), "kept");
}

// The error is said in the system's words.
TEST_F(FileSizeLimit, ScramblerNamesErrorsInWords) {
    const Run run = RunProgram(ScramblerPath(), "--info missing.bin");
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_NE(run.errors.find("(No such file or directory)"), std::string::npos) << run.errors;
}

}  // namespace
