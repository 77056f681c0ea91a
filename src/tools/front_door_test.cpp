/*
 * Runs RunTool on a small sample tool with files in place of its output streams, and checks the
 * exit code, both texts and whether the work was called. Every test goes through the fixture's
 * Run, which builds the words, callbacks and streams and reads the files back after closing them.
 * RunToolProcess, which prepares the process's own streams first, is not called here.
 */
#include "tools/front_door.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "ostmerrow_version.h"
#include "scratch_directory.h"

namespace {

// Differs from the work's 0 and 1 and from kToolExitUsage, which is 4, so the exit code alone
// shows which way a run ended.
constexpr int kSampleFailure = 7;

// One static object, so the reference stays valid and the expected help text comes from the same
// tables as the run.
const ToolDescription& Sample() {
    static const ToolDescription tool = {"sample",
                                         {"[OPTIONS] FILE"},
                                         "Does a sample's work.",
                                         {{"--fail", nullptr, "the work fails"}},
                                         nullptr,
                                         {{0, "done"}, {1, "failed"}, {kSampleFailure, "no whole answer"}},
                                         kSampleFailure};
    return tool;
}

// A sample tool run on files of a fresh directory as its standard output and
// error; its work writes "answer" and fails with 1 under --fail.
class FrontDoorTest : public ScratchDirectoryTest {
protected:
    struct Outcome {
        int exitCode;
        std::string out;
        std::string err;
        // Set by the default work only; a work passed in by a test leaves it false.
        bool worked;
    };

    // `outMode` "wb" gives a standard output that takes the answer; "rb" one
    // that refuses every write.
    Outcome Run(std::vector<const char*> words, const DoToolWork& work = nullptr, const char* outMode = "wb") {
        // The file has to exist before it is opened, because "rb" does not create one.
        WriteFile("out", "");
        std::FILE* out = std::fopen(PathOf("out").c_str(), outMode);
        std::FILE* err = std::fopen(PathOf("err").c_str(), "wb");
        words.insert(words.begin(), "sample");
        bool fail = false;
        Outcome outcome{0, "", "", false};
        // RunTool calls this before the work, so `fail` is settled when the work reads it. The
        // sample has a single option of its own, so a given option can only be --fail.
        const TakeToolCommandLine take = [&fail](const ToolCommandLine& line) {
            fail = !line.options.empty();
            return line.operands.size() == 1 ? std::string() : std::string("one FILE, please");
        };
        const DoToolWork answer = [&](std::FILE* to, std::FILE*) {
            outcome.worked = true;
            std::fputs("answer\n", to);
            return fail ? 1 : 0;
        };
        // An empty std::function counts as false, so the nullptr default selects the work above.
        outcome.exitCode = RunTool(Sample(), static_cast<int>(words.size()), words.data(), out, err, take,
                                   work ? work : answer);
        // Closing writes out what is still buffered, which matters for `err`: RunTool flushes only
        // `out`.
        std::fclose(out);
        std::fclose(err);
        outcome.out = ReadFile("out");
        outcome.err = ReadFile("err");
        return outcome;
    }
};

TEST_F(FrontDoorTest, AWrongCommandLineIsOneCodeWhateverElseIsGiven) {
    // The first three lines fail while the options are read, even beside --help or --version; the
    // last two pass that and are refused for having no operand or two.
    const std::vector<std::vector<const char*>> lines = {
        {"--bogus", "file"}, {"file", "--bogus", "--help"}, {"--version", "--bogus"}, {}, {"a", "b"}};
    for (const auto& words : lines) {
        const Outcome outcome = Run(words);
        EXPECT_EQ(outcome.exitCode, kToolExitUsage);
        EXPECT_FALSE(outcome.worked);
        EXPECT_EQ(outcome.out, "");
        // rfind with position 0 matches only at the very start, so this is a test for a prefix.
        EXPECT_EQ(outcome.err.rfind("sample: ", 0), 0u) << outcome.err;
        EXPECT_NE(outcome.err.find("\n" + ToolHelpText(Sample())), std::string::npos) << outcome.err;
    }
    EXPECT_EQ(Run({}).err.rfind("sample: one FILE, please\n", 0), 0u);
}

TEST_F(FrontDoorTest, HelpAndVersionNeedNoOperand) {
    // The sample's take would refuse a line without an operand; it is skipped when help or version
    // is asked for.
    const Outcome help = Run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out, ToolHelpText(Sample()));
    EXPECT_EQ(help.err, "");
    EXPECT_FALSE(help.worked);
    const Outcome version = Run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, std::string(OSTMERROW_VERSION_TEXT) + "\n");
    EXPECT_FALSE(version.worked);
}

TEST_F(FrontDoorTest, TheWorkGivesTheExitCode) {
    const Outcome done = Run({"file"});
    EXPECT_TRUE(done.worked);
    EXPECT_EQ(done.exitCode, 0);
    EXPECT_EQ(done.out, "answer\n");
    EXPECT_EQ(Run({"--fail", "file"}).exitCode, 1);
}

// An answer that never reached its reader is no answer, whatever the work
// said: the tool's failure code and a line on standard error.
TEST_F(FrontDoorTest, AnAnswerThatCannotBeWrittenIsAFailure) {
    // With --fail the work gives 1, and the failed stream check then replaces it with 7.
    for (const std::vector<const char*>& words :
         {std::vector<const char*>{"file"}, {"--fail", "file"}, {"--help"}, {"--version"}}) {
        SCOPED_TRACE(words.front());
        const Outcome outcome = Run(words, nullptr, "rb");
        EXPECT_EQ(outcome.exitCode, kSampleFailure);
        EXPECT_EQ(outcome.err.rfind("sample: cannot write the standard output (", 0), 0u) << outcome.err;
    }
}

TEST_F(FrontDoorTest, MemoryThatRunsOutIsAFailure) {
    // The exception leaves the work and is caught in RunTool. Nothing was written to `out`, so the
    // stream check adds no second message.
    const Outcome outcome = Run({"file"}, [](std::FILE*, std::FILE*) -> int { throw std::bad_alloc(); });
    EXPECT_EQ(outcome.exitCode, kSampleFailure);
    EXPECT_EQ(outcome.err, "sample: out of memory\n");
}

}  // namespace
