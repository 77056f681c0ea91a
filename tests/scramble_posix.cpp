// The scrambler against what only a POSIX file system sets up easily: a link
// planted at its temporary name, and a standard output that cannot be written.
#include <cstdlib>
#include <string>

#include "job_fixture.h"
#include "platform/platform.h"

namespace {

class ScramblerOnPosix : public JobFixture {
protected:
    static std::string ScramblerPath() {
        return (fs::path(ProgramPath()).parent_path() / OSTMERROW_SCRAMBLE_FILE).string();
    }
};

// Whoever may write to OUT's folder may plant a link at the temporary name;
// the result must go neither where it points nor become the link.
TEST_F(ScramblerOnPosix, ALinkAtTheTemporaryNameIsPassedOver) {
    WriteFile("plain.txt", "plain");
    fs::create_symlink(JobDir() / "elsewhere" / "planted.txt", JobDir() / "out.bin.scramble-0.tmp");
    fs::create_directories(JobDir() / "elsewhere");
    const Run run = RunProgram(ScramblerPath(), "--type 1 plain.txt out.bin");
    EXPECT_EQ(run.exitCode, 0u) << run.errors;
    EXPECT_FALSE(Exists("elsewhere/planted.txt"));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(JobDir() / "out.bin")));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(JobDir() / "out.bin.scramble-0.tmp")));
    EXPECT_FALSE(Exists("out.bin.scramble-1.tmp"));
}

// An answer written to a full device never reached anybody: a message on
// standard error and a failure, never 0.
TEST_F(ScramblerOnPosix, AnAnswerThatCannotBeWrittenFails) {
    WriteFile("plain.txt", "plain");
    const std::string command =
        "cd '" + JobDir().string() + "' && '" + ScramblerPath() + "' --info plain.txt >/dev/full 2>errors.txt";
    int startError = 0;
    EXPECT_EQ(platform::RunCommandLine(command.c_str(), &startError), 1);
    EXPECT_NE(ReadFile("errors.txt").find("cannot write the standard output (No space left on device)"),
              std::string::npos)
        << ReadFile("errors.txt");
}

}  // namespace
