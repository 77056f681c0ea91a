/*
 * Runs ParseCommandLine on word lists and checks the style, options, external variable and
 * directories it leaves behind. The fixture creates a program and a work directory, puts their
 * real paths in place of the placeholder words and builds an argv from them; the tests then
 * compare the filled RunState or the current directory with table rows. The current directory
 * belongs to the whole process, so the table tests put it back after each row and the fixture does
 * so again after each test.
 */
#include "job/command_line.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/platform.h"
#include "run/codes.h"
#include "scratch_directory.h"

namespace {

// The parsed options in words: the style, then -n, -d, the mode and the
// external variable where they are set.
std::string Described(const RunState& run) {
    // orbmode is looked at first, so a run with both style flags set would still be described as
    // orbmode.
    std::string text = run.orbMode ? "orbmode" : run.autonomic ? "autonomic" : "plain";
    if (run.noReboot) text += " -n";
    if (run.verbose) text += " -d";
    if (run.forceMode) text += " force";
    if (run.updateMode) text += " update";
    // The angle brackets make an empty value visible: external=<> is a variable that is set but
    // empty, while no such text means it is not set.
    if (run.hasExternalVariable) text += " external=<" + run.externalVariable + ">";
    return text;
}

class CommandLine : public ::testing::Test {
protected:
    // Each directory is entered once and read back, so the expected paths have the spelling the
    // system itself reports. A scratch path written differently, for instance through a symbolic
    // link, would otherwise fail the comparisons.
    void SetUp() override {
        start_ = platform::CurrentDirectory();
        fs::create_directories(scratch_.Path() / "prog");
        fs::create_directories(scratch_.Path() / "work");
        platform::ChangeDirectory(scratch_.PathOf("prog").c_str());
        programDir_ = platform::CurrentDirectory();
        platform::ChangeDirectory(scratch_.PathOf("work").c_str());
        workDir_ = platform::CurrentDirectory();
        platform::ChangeDirectory(start_.c_str());
    }
    // Also brings the process back when an ASSERT ended a test in the middle of its table, and
    // leaves the scratch tree before scratch_ is destroyed.
    void TearDown() override { platform::ChangeDirectory(start_.c_str()); }

    // Parses the words as argv; the words "<prog>" and "<work>" stand for the
    // program path inside the program directory and for the work directory.
    std::uint32_t Parse(std::vector<std::string> words, RunState& run, const std::vector<bool>& exact = {}) {
        for (std::string& word : words) {
            if (word == "<prog>") word = programDir_ + platform::kPathSeparator + "Ostmerrow.exe";
            if (word == "<work>") word = workDir_;
        }
        // The pointers below go into storage_, so it must be filled completely first. Both are
        // members because a RunState keeps its words by pointer; the next Parse call makes those
        // of an earlier run invalid.
        storage_ = words;
        argv_.clear();
        for (std::string& word : storage_) argv_.push_back(&word[0]);
        // Ends the list with a null as main's argv does; the count passed on is taken from
        // storage_ and leaves it out.
        argv_.push_back(nullptr);
        return ParseCommandLine(run, static_cast<int>(storage_.size()), argv_.data(), exact);
    }

    std::string start_, programDir_, workDir_;
    ScratchDirectory scratch_{CurrentTestName()};
    std::vector<std::string> storage_;
    std::vector<char*> argv_;
};

// Which places are read for options depends on the style and the number of words. In the plain
// style with five words, "-n -update" gives both; with six, "-n -d -update" loses -n, since only
// the last two places count; with seven, nothing is read. The autonomic style reads nothing from
// nine words without a directory, but the same options behind a directory are still read.
TEST_F(CommandLine, ReadsOptionsByStyleAndWordCount) {
    // The external value loses its outer blanks and quotes, and an inner tab becomes a space: a
    // quoted a, tab, b gives "a b". The value "-dx" in a four-word line is also read as an option
    // and sets -d, and "<ExternalVariable>tail" gives an empty value.
    const struct {
        std::vector<std::string> words;
        const char* expected;
    } cases[] = {
        {{"<prog>", "autonomic"}, "autonomic force"},
        {{"<prog>", "autonomic", "-n"}, "autonomic -n force"},
        {{"<prog>", "autonomic", "-d"}, "autonomic -d force"},
        {{"<prog>", "autonomic", "-nx"}, "autonomic -n force"},
        {{"<prog>", "autonomic", "-force", "-update"}, "autonomic update"},
        {{"<prog>", "autonomic", "-update", "-force"}, "autonomic update"},
        {{"<prog>", "autonomic", "-external-variable", "<ExternalVariable>"}, "autonomic force external=<>"},
        {{"<prog>", "autonomic", "-external-variable", "<ExternalVariable>tail"}, "autonomic force external=<>"},
        {{"<prog>", "autonomic", "-external-variable", " \t\"a\tb\"  "}, "autonomic force external=<a b>"},
        {{"<prog>", "autonomic", "-external-variable", "-dx"}, "autonomic -d force external=<-dx>"},
        {{"<prog>", "autonomic", "-n", "-external-variable"}, "autonomic -n force"},
        {{"<prog>", "autonomic", "-n", "-external-variable", "v"}, "autonomic -n force external=<v>"},
        {{"<prog>", "autonomic", "-n", "-d", "-update", "-external-variable", "v"},
         "autonomic -n -d update external=<v>"},
        // Eight words: argv[7] is only the value, never an option.
        {{"<prog>", "autonomic", "x", "x", "x", "x", "-external-variable", "-n"}, "autonomic force external=<-n>"},
        {{"<prog>", "autonomic", "-n", "-d", "x", "x", "x", "-external-variable", "v"}, "autonomic force"},
        {{"<prog>", "<work>", "orbmode", "-d"}, "orbmode -d force"},
        // Behind a directory the keyword takes one of the read places itself.
        {{"<prog>", "<work>", "autonomic", "-update"}, "autonomic update"},
        {{"<prog>", "<work>", "autonomic", "-n", "-d", "-update", "-external-variable", "v"},
         "autonomic -n -d update external=<v>"},
        {{"<prog>", "<work>", "gf.arg"}, "plain force"},
        {{"<prog>", "<work>", "gf.arg", "-update"}, "plain force"},
        {{"<prog>", "<work>", "gf.arg", "-d"}, "plain -d force"},
        {{"<prog>", "<work>", "gf.arg", "-n", "-update"}, "plain -n update"},
        {{"<prog>", "<work>", "gf.arg", "-n", "-d", "-update"}, "plain -d update"},
        {{"<prog>", "<work>", "gf.arg", "-update", "-n", "-d"}, "plain -n -d force"},
        {{"<prog>", "<work>", "gf.arg", "-update", "-update"}, "plain update"},
        {{"<prog>", "<work>", "gf.arg", "-n", "-d", "x", "x"}, "plain force"},
        {{"<prog>", "<work>", "gf.arg", "-external-variable", "v"}, "plain force"},
    };
    for (const auto& c : cases) {
        RunState run;
        // Zero is expected even where options go unread: a surplus or misplaced option is passed
        // over, not refused.
        ASSERT_EQ(Parse(c.words, run), 0u);
        std::string label;
        for (const auto& w : c.words) label += w + " ";
        EXPECT_EQ(Described(run), c.expected) << label;
        platform::ChangeDirectory(start_.c_str());
    }
}

// Two words are enough only when the second is a style keyword. Here it is an existing directory,
// so the unchanged current directory shows that the count is checked before anything is entered.
TEST_F(CommandLine, TooFewArgumentsLeaveTheDirectoryAlone) {
    RunState run;
    EXPECT_EQ(Parse({"<prog>", "<work>"}, run), ErrArgFile);
    EXPECT_EQ(Parse({"<prog>"}, run), ErrArgFile);
    EXPECT_EQ(platform::CurrentDirectory(), start_);
}

// A program word without a directory part gives nothing to enter, so autonomic stays at the start,
// and orbmode falls back to the work directory it would otherwise pass over. A directory that does
// not exist leaves the run at the start and is still no error.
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
        const std::string expected = std::string(c.where) == "prog"   ? programDir_
                                     : std::string(c.where) == "work" ? workDir_
                                                                      : start_;
        EXPECT_EQ(platform::CurrentDirectory(), expected) << c.words[1] << " " << c.where;
        // The start directory must be the one from before any change, since EndJob returns to it.
        EXPECT_EQ(run.startDirectory, start_);
        // Checked for this style only, where the run takes its execution directory from
        // workingDirectory; the plain style takes it from the argument file's path.
        if (run.autonomic) {
            EXPECT_EQ(run.workingDirectory, expected);
        }
        platform::ChangeDirectory(start_.c_str());
    }
}

// A word that reached the program changed (on Windows, a character without an
// exact 8-bit form) names another directory than the caller's: none of the
// words is entered, and the run is told which word it was. The program path
// counts only where its directory is entered.
TEST_F(CommandLine, WordNotTheCallersExactlyEntersNothing) {
    // An inexactWord of -1 means that no word the run reads was changed; otherwise it is the index
    // in argv, so 0 is the program path.
    const struct {
        std::vector<std::string> words;
        std::vector<bool> exact;
        int inexactWord;
        const char* where;  // "prog", "work" or "start"
    } cases[] = {
        {{"<prog>", "<work>", "gf.arg"}, {true, true, true}, -1, "work"},
        {{"<prog>", "<work>", "gf.arg"}, {true, false, true}, 1, "start"},
        {{"<prog>", "<work>", "gf.arg"}, {true, true, false}, 2, "start"},
        {{"<prog>", "<work>", "gf.arg", "-d"}, {true, true, true, false}, 3, "start"},
        {{"<prog>", "<work>", "gf.arg"}, {false, true, true}, -1, "work"},
        {{"<prog>", "autonomic"}, {false, true}, 0, "start"},
        {{"<prog>", "<work>", "orbmode"}, {true, false, true}, 1, "start"},
    };
    for (const auto& c : cases) {
        RunState run;
        // An inexact word does not make parsing fail. The result stays 0 and OpenJob later refuses
        // the run with ErrArgFile, once there is a log to name the word in.
        ASSERT_EQ(Parse(c.words, run, c.exact), 0u);
        EXPECT_EQ(run.inexactWord, c.inexactWord) << c.words[1] << " " << c.where;
        const std::string expected = std::string(c.where) == "prog"   ? programDir_
                                     : std::string(c.where) == "work" ? workDir_
                                                                      : start_;
        EXPECT_EQ(platform::CurrentDirectory(), expected) << c.words[1] << " " << c.where;
        platform::ChangeDirectory(start_.c_str());
    }
}

}  // namespace
