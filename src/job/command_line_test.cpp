#include "job/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/platform.h"
#include "run/codes.h"

namespace {

struct Options {
    bool autonomic, orbMode, noReboot, verbose, forceMode, updateMode, hasExternal;
    const char* external;
};

class CommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        start_ = platform::CurrentDirectory();
        scratch_ = std::filesystem::temp_directory_path() / ("ostmerrow-cl-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
        std::filesystem::create_directories(scratch_ / "prog");
        std::filesystem::create_directories(scratch_ / "work");
        platform::ChangeDirectory((scratch_ / "prog").string().c_str());
        programDir_ = platform::CurrentDirectory();
        platform::ChangeDirectory((scratch_ / "work").string().c_str());
        workDir_ = platform::CurrentDirectory();
        platform::ChangeDirectory(start_.c_str());
    }
    void TearDown() override {
        platform::ChangeDirectory(start_.c_str());
        std::error_code ignored;
        std::filesystem::remove_all(scratch_, ignored);
    }

    // Parses the words as argv; the words "<prog>" and "<work>" stand for the
    // program path inside the program directory and for the work directory.
    std::uint32_t Parse(std::vector<std::string> words, RunState& run) {
        for (std::string& word : words) {
            if (word == "<prog>") word = programDir_ + platform::kPathSeparator + "Ostmerrow.exe";
            if (word == "<work>") word = workDir_;
        }
        storage_ = words;
        argv_.clear();
        for (std::string& word : storage_) argv_.push_back(&word[0]);
        argv_.push_back(nullptr);
        return ParseCommandLine(run, static_cast<int>(storage_.size()), argv_.data());
    }

    std::string start_, programDir_, workDir_;
    std::filesystem::path scratch_;
    std::vector<std::string> storage_;
    std::vector<char*> argv_;
};

TEST_F(CommandLine, ReadsOptionsByStyleAndWordCount) {
    const struct {
        std::vector<std::string> words;
        Options expected;
    } cases[] = {
        {{"<prog>", "autonomic"}, {true, false, false, false, true, false, false, ""}},
        {{"<prog>", "autonomic", "-n"}, {true, false, true, false, true, false, false, ""}},
        {{"<prog>", "autonomic", "-d"}, {true, false, false, true, true, false, false, ""}},
        {{"<prog>", "autonomic", "-nx"}, {true, false, true, false, true, false, false, ""}},
        {{"<prog>", "autonomic", "-force", "-update"}, {true, false, false, false, false, true, false, ""}},
        {{"<prog>", "autonomic", "-update", "-force"}, {true, false, false, false, false, true, false, ""}},
        {{"<prog>", "autonomic", "-external-variable", "<ExternalVariable>"}, {true, false, false, false, true, false, true, ""}},
        {{"<prog>", "autonomic", "-external-variable", "<ExternalVariable>tail"}, {true, false, false, false, true, false, true, ""}},
        {{"<prog>", "autonomic", "-external-variable", " \t\"a\tb\"  "}, {true, false, false, false, true, false, true, "a b"}},
        {{"<prog>", "autonomic", "-external-variable", "-dx"}, {true, false, false, true, true, false, true, "-dx"}},
        {{"<prog>", "autonomic", "-n", "-external-variable"}, {true, false, true, false, true, false, false, ""}},
        {{"<prog>", "autonomic", "-n", "-external-variable", "v"}, {true, false, true, false, true, false, true, "v"}},
        {{"<prog>", "autonomic", "-n", "-d", "-update", "-external-variable", "v"}, {true, false, true, true, false, true, true, "v"}},
        // Eight words: argv[7] is only the value, never an option.
        {{"<prog>", "autonomic", "x", "x", "x", "x", "-external-variable", "-n"}, {true, false, false, false, true, false, true, "-n"}},
        {{"<prog>", "autonomic", "-n", "-d", "x", "x", "x", "-external-variable", "v"}, {true, false, false, false, true, false, false, ""}},
        {{"<prog>", "<work>", "orbmode", "-d"}, {true, true, false, true, true, false, false, ""}},
        {{"<prog>", "<work>", "gf.arg"}, {false, false, false, false, true, false, false, ""}},
        {{"<prog>", "<work>", "gf.arg", "-update"}, {false, false, false, false, true, false, false, ""}},
        {{"<prog>", "<work>", "gf.arg", "-d"}, {false, false, false, true, true, false, false, ""}},
        {{"<prog>", "<work>", "gf.arg", "-n", "-update"}, {false, false, true, false, false, true, false, ""}},
        {{"<prog>", "<work>", "gf.arg", "-n", "-d", "-update"}, {false, false, false, true, false, true, false, ""}},
        {{"<prog>", "<work>", "gf.arg", "-n", "-d", "x", "x"}, {false, false, false, false, true, false, false, ""}},
        {{"<prog>", "<work>", "gf.arg", "-external-variable", "v"}, {false, false, false, false, true, false, false, ""}},
    };
    for (const auto& c : cases) {
        RunState run;
        ASSERT_EQ(Parse(c.words, run), 0u);
        std::string label;
        for (const auto& w : c.words) label += w + " ";
        EXPECT_EQ(run.autonomic, c.expected.autonomic) << label;
        EXPECT_EQ(run.orbMode, c.expected.orbMode) << label;
        EXPECT_EQ(run.noReboot, c.expected.noReboot) << label;
        EXPECT_EQ(run.verbose, c.expected.verbose) << label;
        EXPECT_EQ(run.forceMode, c.expected.forceMode) << label;
        EXPECT_EQ(run.updateMode, c.expected.updateMode) << label;
        EXPECT_EQ(run.hasExternalVariable, c.expected.hasExternal) << label;
        EXPECT_EQ(run.externalVariable, c.expected.external) << label;
        platform::ChangeDirectory(start_.c_str());
    }
}

TEST_F(CommandLine, TooFewArgumentsLeaveTheDirectoryAlone) {
    RunState run;
    EXPECT_EQ(Parse({"<prog>", "<work>"}, run), ErrArgFile);
    EXPECT_EQ(Parse({"<prog>"}, run), ErrArgFile);
    EXPECT_EQ(platform::CurrentDirectory(), start_);
}

TEST_F(CommandLine, ChoosesTheWorkingDirectory) {
    const struct {
        std::vector<std::string> words;
        const char* where;  // "prog", "work" or "start"
    } cases[] = {
        {{"<prog>", "autonomic"}, "prog"},
        {{"Ostmerrow.exe", "autonomic"}, "start"},
        {{"<prog>", "<work>", "autonomic"}, "work"},
        {{"<prog>", "<work>", "orbmode"}, "prog"},
        {{"Ostmerrow.exe", "<work>", "orbmode"}, "work"},
        {{"<prog>", "orbmode", "autonomic"}, "prog"},
        {{"<prog>", "<work>", "gf.arg"}, "work"},
        {{"<prog>", "missing-directory", "gf.arg"}, "start"},
    };
    for (const auto& c : cases) {
        RunState run;
        ASSERT_EQ(Parse(c.words, run), 0u);
        const std::string expected = std::string(c.where) == "prog" ? programDir_
                                     : std::string(c.where) == "work" ? workDir_ : start_;
        EXPECT_EQ(platform::CurrentDirectory(), expected) << c.words[1] << " " << c.where;
        EXPECT_EQ(run.startDirectory, start_);
        if (run.autonomic) {
            EXPECT_EQ(run.workingDirectory, expected);
        }
        platform::ChangeDirectory(start_.c_str());
    }
}

TEST(DirectoryPart, CutsAtTheLastSeparator) {
    const std::string s(1, platform::kPathSeparator);
    EXPECT_FALSE(DirectoryPart(nullptr));
    EXPECT_FALSE(DirectoryPart(""));
    EXPECT_FALSE(DirectoryPart("Ostmerrow.exe"));
    EXPECT_EQ(DirectoryPart(("a" + s + "b" + s + "c.exe").c_str()), "a" + s + "b");
    EXPECT_EQ(DirectoryPart(("C:" + s + "x.exe").c_str()), "C:");
    EXPECT_EQ(DirectoryPart((s + "x").c_str()), "");
}

}  // namespace
