#include "scramble/scramble_tool.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "scratch_directory.h"
#include "staging/marked_file_copier.h"

namespace {

const std::string kMarker1(reinterpret_cast<const char*>(kMarkerType1), kMarkerLength);

std::string AllByteValues() {
    std::string bytes;
    for (int value = 0; value < 256; ++value) bytes += static_cast<char>(value);
    return bytes;
}

TEST(ScrambleCommandLineTest, ReadsEachFormAndRefusesTheRest) {
    struct Case {
        std::vector<const char*> args;  // after the program name
        bool accepted;
        ScrambleAction action;
        std::uint32_t type;
        const char* input;
        const char* output;
    };
    const Case cases[] = {
        {{"--type", "1", "in", "out"}, true, ScrambleAction::Scramble, 1, "in", "out"},
        {{"--type", "2", "--", "-in", "-out"}, true, ScrambleAction::Scramble, 2, "-in", "-out"},
        {{"in", "--type", "2", "out"}, true, ScrambleAction::Scramble, 2, "in", "out"},
        {{"--unscramble", "in", "out"}, true, ScrambleAction::Unscramble, 0, "in", "out"},
        {{"--info", "file"}, true, ScrambleAction::Info, 0, "file", ""},
        {{"--info", "-"}, true, ScrambleAction::Info, 0, "-", ""},
        {{}, false, ScrambleAction::Info, 0, "", ""},
        {{"--type", "3", "in", "out"}, false, ScrambleAction::Info, 0, "", ""},
        {{"--type", "0", "in", "out"}, false, ScrambleAction::Info, 0, "", ""},
        {{"--type", "01", "in", "out"}, false, ScrambleAction::Info, 0, "", ""},
        {{"--type", "1", "in"}, false, ScrambleAction::Info, 0, "", ""},
        {{"--type", "in", "out"}, false, ScrambleAction::Info, 0, "", ""},
        {{"--type", "2", "-in", "-out"}, false, ScrambleAction::Info, 0, "", ""},
        {{"--unscramble", "in", "out", "more"}, false, ScrambleAction::Info, 0, "", ""},
        {{"--unscramble", "in", ""}, false, ScrambleAction::Info, 0, "", ""},
        {{"--unscramble", "--info", "in", "out"}, false, ScrambleAction::Info, 0, "", ""},
        {{"--info"}, false, ScrambleAction::Info, 0, "", ""},
        {{"in", "out"}, false, ScrambleAction::Info, 0, "", ""},
        {{"--scramble", "in", "out"}, false, ScrambleAction::Info, 0, "", ""},
        {{"--format=json", "--info", "in"}, false, ScrambleAction::Info, 0, "", ""},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv = {"ostmerrow-scramble"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string trace;
        for (const char* arg : c.args) trace += std::string(arg) + " ";
        SCOPED_TRACE(trace);
        // As the front door does: read against the scrambler's table, then take.
        ToolCommandLine line;
        std::string error = ReadToolCommandLine(ScrambleTool(), static_cast<int>(argv.size()), argv.data(), &line);
        ScrambleRequest request;
        if (error.empty()) error = TakeScrambleRequest(line, &request);
        ASSERT_EQ(error.empty(), c.accepted) << error;
        if (!c.accepted) continue;
        EXPECT_EQ(request.action, c.action);
        EXPECT_EQ(request.type, c.type);
        EXPECT_EQ(request.input, c.input);
        EXPECT_EQ(request.output, c.output);
    }
}

class ScrambleToolTest : public ScratchDirectoryTest {
protected:
    int Transform(ScrambleAction action, std::uint32_t type, const std::string& in, const std::string& out) {
        ScrambleRequest request;
        request.action = action;
        request.type = type;
        request.input = PathOf(in);
        request.output = PathOf(out);
        message_.clear();
        return TransformFile(request, &message_);
    }
    /// What staging makes of a file: the runner's copier in mode 0, giving `result`.
    std::string Staged(const std::string& relative, std::int32_t result = 0) {
        MarkedFileCopier copier;
        EXPECT_EQ(copier.Copy(PathOf(relative).c_str(), PathOf("staged").c_str(), 0), result);
        return ReadFile("staged");
    }
    /// The names in the test's directory, to see that no temporary stayed.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string message_;
};

// Whatever IN holds, staging gives it back byte for byte; so does the tool's
// own unscramble, and the scrambled file says its type.
TEST_F(ScrambleToolTest, StagingAndUnscrambleGiveBackTheScrambledFile) {
    const struct {
        const char* name;
        std::string bytes;
        bool noted;  // the tool notes that IN is marked already
    } bodies[] = {
        {"every byte value", "line\r\n" + AllByteValues(), false},
        {"one byte", "x", false},
        {"ends in a marker", "plain text that ends in" + kMarker1, true},
        {"larger than the copier's block", std::string(1024 * 1024 + 17, '\xA5') + "end", false},
    };
    for (std::uint32_t type : {1u, 2u}) {
        for (const auto& body : bodies) {
            SCOPED_TRACE(std::string(body.name) + ", type " + std::to_string(type));
            WriteFile("plain", body.bytes);
            ASSERT_EQ(Transform(ScrambleAction::Scramble, type, "plain", "marked"), kScrambleExitOk) << message_;
            EXPECT_EQ(message_.find("is marked already") != std::string::npos, body.noted) << message_;
            EXPECT_EQ(ReadFile("marked").size(), body.bytes.size() + kMarkerLength);
            MarkInfo info;
            ASSERT_EQ(ReadMarkInfo(PathOf("marked").c_str(), &info), 0);
            EXPECT_EQ(info.marker, type);
            EXPECT_EQ(Staged("marked"), body.bytes);
            ASSERT_EQ(Transform(ScrambleAction::Unscramble, 0, "marked", "back"), kScrambleExitOk) << message_;
            EXPECT_EQ(ReadFile("back"), body.bytes);
            EXPECT_EQ(message_, "");
            EXPECT_EQ(Names(), (std::vector<std::string>{"back", "marked", "plain", "staged"}));
        }
    }
}

TEST_F(ScrambleToolTest, ScramblingAMarkedFileWrapsItOnceMoreAndSaysSo) {
    WriteFile("plain", "content");
    ASSERT_EQ(Transform(ScrambleAction::Scramble, 2, "plain", "once"), kScrambleExitOk);
    ASSERT_EQ(Transform(ScrambleAction::Scramble, 1, "once", "twice"), kScrambleExitOk);
    EXPECT_NE(message_.find("is marked already (type 2)"), std::string::npos) << message_;
    EXPECT_EQ(Staged("twice"), ReadFile("once"));
}

// A marker alone is a marked file without content: it unscrambles to nothing.
// The copier reports it as nothing to transform, and its copy is empty too.
TEST_F(ScrambleToolTest, MarkerAloneUnscramblesToAnEmptyFile) {
    WriteFile("marker", kMarker1);
    WriteFile("out", "old");
    ASSERT_EQ(Transform(ScrambleAction::Unscramble, 0, "marker", "out"), kScrambleExitOk) << message_;
    EXPECT_TRUE(Exists("out"));
    EXPECT_EQ(ReadFile("out"), "");
    EXPECT_EQ(Staged("marker", 10), "");
}

// Every refusal names the reason, gives its exit code, leaves OUT as it was
// and leaves no temporary behind.
TEST_F(ScrambleToolTest, RefusalsLeaveOutAsItWas) {
    WriteFile("plain", "plain bytes");
    WriteFile("empty", "");
    WriteFile("out", "old output");
    fs::create_directories(dir_ / "folder");
    std::error_code linkError;
    fs::create_hard_link(dir_ / "plain", dir_ / "plain-link", linkError);
    ASSERT_FALSE(linkError) << linkError.message();
    const struct {
        const char* name;
        ScrambleAction action;
        std::string in;
        std::string out;
        int exitCode;
        const char* says;
    } cases[] = {
        {"same name", ScrambleAction::Scramble, "plain", "plain", kToolExitUsage, "are the same file"},
        {"other spelling", ScrambleAction::Scramble, "plain", "folder/../plain", kToolExitUsage,
         "are the same file"},
        {"hard link", ScrambleAction::Unscramble, "plain", "plain-link", kToolExitUsage, "are the same file"},
        {"missing input", ScrambleAction::Scramble, "missing", "out", kScrambleExitFailure, "cannot read"},
        {"input is a directory", ScrambleAction::Scramble, "folder", "out", kScrambleExitFailure,
         "is not a regular file"},
        {"empty input", ScrambleAction::Scramble, "empty", "out", kScrambleExitFailure, "is empty"},
        {"unmarked input", ScrambleAction::Unscramble, "plain", "out", kScrambleExitFailure, "is not marked"},
        {"output in a missing directory", ScrambleAction::Scramble, "plain", "missing/out", kScrambleExitFailure,
         "cannot create a file beside"},
        {"output is a directory", ScrambleAction::Scramble, "plain", "folder", kScrambleExitFailure,
         "is not a regular file: it is left as it is"},
    };
    const std::vector<std::string> before = Names();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Transform(c.action, 1, c.in, c.out), c.exitCode) << message_;
        EXPECT_NE(message_.find(c.says), std::string::npos) << message_;
        EXPECT_EQ(ReadFile("out"), "old output");
        EXPECT_EQ(ReadFile("plain"), "plain bytes");
        EXPECT_TRUE(fs::is_directory(dir_ / "folder"));
        EXPECT_EQ(Names(), before);
    }
}

// An input that grows while it is read was read in no one state: the run
// fails and OUT stays as it was, as for an input that shrinks.
TEST_F(ScrambleToolTest, InputThatGrowsWhileItIsReadFailsAndLeavesOutAsItWas) {
    WriteFile("growing", std::string(32 * 1024 * 1024, 'g'));
    std::atomic<bool> done{false};
    std::atomic<bool> grown{false};
    std::thread appender([&] {
        while (!done) {
            std::ofstream(PathOf("growing"), std::ios::binary | std::ios::app) << 'x';
            grown = true;
        }
    });
    while (!grown) std::this_thread::yield();
    // On a loaded machine the appender may get no turn between the tool's
    // look at the size and its last read; such a run copied one state of the
    // input whole, which is right, and is tried again.
    int exitCode = 0;
    for (int attempt = 0; attempt < 20 && exitCode != kScrambleExitFailure; ++attempt) {
        WriteFile("out", "old output");
        exitCode = Transform(ScrambleAction::Scramble, 1, "growing", "out");
    }
    done = true;
    appender.join();
    EXPECT_EQ(exitCode, kScrambleExitFailure);
    // Windows refuses the read outright while the writer holds the file.
    EXPECT_TRUE(message_.find("changed its size while it was read") != std::string::npos ||
                message_.find("cannot read") != std::string::npos)
        << message_;
    // Compared as a truth: a copy of 32 MiB would flood the failure message.
    EXPECT_TRUE(ReadFile("out") == "old output");
    EXPECT_EQ(Names(), (std::vector<std::string>{"growing", "out"}));
}

}  // namespace
