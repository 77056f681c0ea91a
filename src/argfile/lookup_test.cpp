/*
 * Checks how a command line is cut down to a program name and whether that name is then found. The
 * first tests compare only text and numbers; the fixture's tests create files and change the
 * current directory and PATH, which belong to the whole process. LookupCommand is given an answer
 * that may mean "not found": getting it back means the command was found, CodeCommandNotFound that
 * it was not. Where the interpreters treat quotes differently, the expected result follows the one
 * in use.
 */
#include "argfile/lookup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/command_interpreter.h"
#include "platform/command_path.h"
#include "platform/platform.h"
#include "run/codes.h"
#include "scratch_directory.h"

// The " -" rule comes before the blank rule: "a b -c" is cut at position 3 and gives "a b", though
// a blank stands at 1. A tab does not cut, so "a\tb" stays whole, and a leading blank leaves an
// empty part.
TEST(ProgramPart, QuotedEndsAtItsClosingQuoteElseCutsAtTheFirstBlankDashOrBlank) {
    const struct {
        const char* command;
        const char* part;
    } cases[] = {
        {"tool /q", "tool"},
        {"tool", "tool"},
        {"C:\\tools\\flash -a", "C:\\tools\\flash"},
        {"\"C:\\Program Files\\x\\setup.exe\" -y", "C:\\Program Files\\x\\setup.exe"},
        {"\"C:\\Program Files\\x\\setup.exe\" /S", "C:\\Program Files\\x\\setup.exe"},
        {"\"Setup Tool 1.0.exe\" /S", "Setup Tool 1.0.exe"},
        {"\"C:\\a b\\x.exe\"tail -y", "C:\\a b\\x.exe"},
        {"\"C:\\unbalanced -y", "C:\\unbalanced -y"},
        {"\"\" x", ""},
        {"\"", ""},
        {"a b -c", "a b"},
        {"a -b -c", "a"},
        {"a-b c", "a-b"},
        {"a\tb", "a\tb"},
        {"x \"a b\"", "x"},
        {"", ""},
        {"   ", ""},
        {" -x", ""},
        {" tool", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ProgramPart(c.command), c.part) << c.command;
}

// Differs from ProgramPart where an argument stands before the " -": ProgramPart would keep
// "showargs.exe /quiet", while the first word stops before "/quiet". A tab ends the word here too.
TEST(CommandFirstWord, QuotedIsTheProgramPartElseEndsAtTheFirstBlankOrTab) {
    const struct {
        const char* command;
        const char* word;
    } cases[] = {
        {"C:\\tools\\showargs.exe /quiet -accepteula", "C:\\tools\\showargs.exe"},
        {"/bin/false\t-x", "/bin/false"},
        {"tool", "tool"},
        {"\"C:\\a b\\x.exe\" /q -y", "C:\\a b\\x.exe"},
        {" tool", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(CommandFirstWord(c.command), c.word) << c.command;
}

TEST(AnswerMayMeanNotFound, OneAndTheInterpretersOwnAnswer) {
    EXPECT_TRUE(AnswerMayMeanNotFound(1));
    EXPECT_TRUE(AnswerMayMeanNotFound(platform::InterpreterOfThisSystem().notFoundAnswer));
    // 257 has the same low byte as 1, so the answer must be compared as a whole number.
    for (const std::int32_t answer : {0, 2, -1, 666, 1 + 256}) EXPECT_FALSE(AnswerMayMeanNotFound(answer)) << answer;
}

// A fresh directory as the current directory, with PATH restored afterwards.
class LookupInDirectory : public ::testing::Test {
protected:
    void SetUp() override {
        // PATH and the directory are saved before the assertion, because TearDown runs even when
        // SetUp fails and would otherwise restore empty values.
        hadPath_ = platform::GetEnvironmentValue("PATH", &savedPath_);
        savedDirectory_ = platform::CurrentDirectory();
        ASSERT_EQ(platform::ChangeDirectory(dir_.string().c_str()), 0);
    }
    void TearDown() override {
        // Done here and not in a destructor, so the process has left the directory while scratch_
        // still exists; Windows refuses to delete a process's current directory.
        platform::ChangeDirectory(savedDirectory_.c_str());
        platform::PutEnvironmentEntry("PATH=" + (hadPath_ ? savedPath_ : std::string()));
    }

    std::string In(const std::string& relative) const { return scratch_.PathOf(relative); }
    void Touch(const std::string& relative) const { scratch_.WriteFile(relative, "x"); }
    static void SetPath(const std::vector<std::string>& directories) {
        std::string list;
        for (const std::string& directory : directories) {
            // The separator depends on the list built so far, so an empty first entry vanishes
            // while later ones stay: {"", "b", "", "a", ""} gives b, an empty entry, a, and an
            // empty entry.
            if (!list.empty()) list += platform::kPathListSeparator;
            list += directory;
        }
        // A failed assertion leaves only this function; the calling test goes on with the old
        // PATH.
        ASSERT_EQ(platform::PutEnvironmentEntry("PATH=" + list), 0);
    }

    ScratchDirectory scratch_{CurrentTestName()};
    // Must stay declared after scratch_, since members are initialised in that order and this
    // refers into it.
    const fs::path& dir_ = scratch_.Path();

private:
    bool hadPath_ = false;
    std::string savedPath_;
    std::string savedDirectory_;
};

// Each command is looked up with the answer 1, so 1 means found. A directory such as "adir" counts
// too, as only existence is tested. "my tools/prog -y" is found through its program part, because
// its first word "my" names nothing.
TEST_F(LookupInDirectory, FindsProgramsBareRelativeAbsoluteQuotedAndTheInterpretersOwn) {
    Touch("tool");
    Touch("withexe.exe");
    Touch("my tools/prog");
    Touch("Setup Tool 1.0.exe");
    Touch("bin/onpath.exe");
    fs::create_directories(dir_ / "adir");
    SetPath({In("bin")});
    // Longer than common file systems allow for one name, so the lookup has to end in "not found"
    // and not in an error.
    const std::string longName(3000, 'x');
    const std::int32_t kNotFound = CodeCommandNotFound;
    // cmd removes a lone quote; the shell removes its own quoting.
    const bool stripsLoneQuote = platform::InterpreterOfThisSystem().interpreter == platform::Interpreter::Cmd;
    // The shell joins a closing quote and "tail" into one word naming no file, and takes single
    // quotes as quoting; cmd does neither.
    const bool shellQuoting = !stripsLoneQuote;
    const struct {
        std::string command;
        std::int32_t result;
    } cases[] = {
        {"tool /q", 1},
        {"withexe -a", 1},
        {"adir", 1},
        {"onpath x", 1},
        {"missing /q", kNotFound},
        {"my tools/prog -y", 1},
        {In("tool") + " -a", 1},
        {In("withexe") + " -a", 1},
        {In("adir"), 1},
        {In("missing") + " -a", kNotFound},
        {"\"" + In("my tools/prog") + "\" -y", 1},
        {"\"" + In("my tools/prog") + "\" y", 1},  // the quotes hold the blank
        // The shell joins the quoted part and what follows it into one word.
        {"\"" + In("my tools/prog") + "\"tail -y", shellQuoting ? kNotFound : 1},
        // A lone quote: the name is the rest, where the interpreter keeps it;
        // cmd removes it, and the name ends at the blank or " -".
        {"\"" + In("my tools/prog") + " -y", stripsLoneQuote ? 1 : kNotFound},
        {"\"" + In("my tools/prog"), stripsLoneQuote ? kNotFound : 1},
        {"\"tool\" /q", 1},  // a quoted bare name is searched
        {"\"Setup Tool 1.0.exe\" /S", 1},
        {"\"Setup Tool 1.0\" /S", 1},  // and with ".exe"
        {"\"missing tool.exe\" /S", kNotFound},
        // The first word, where the program part names no file.
        {In("tool") + " /quiet -accepteula", 1},
        {In("withexe") + " /q -y", 1},
        {"tool\t-x", 1},
        {" \ttool /q", 1},
        {"\"" + In("my tools/prog") + "\" /q -y", 1},
        {In("missing") + " /q -y", kNotFound},
        {"missing\t-x", kNotFound},
        {"'tool' -x", shellQuoting ? 1 : kNotFound},
        {"\"", kNotFound},
        {"   ", kNotFound},
        {"", kNotFound},
        {longName + " /q", kNotFound},
        {In(longName) + " -a", kNotFound},
        {"\"" + In(longName), kNotFound},
    };
    for (const auto& c : cases) EXPECT_EQ(LookupCommand(c.command, 1), c.result) << c.command;
}

// A program that exists keeps what the interpreter answered, one that does
// not is not found; the interpreter's own commands always exist.
TEST_F(LookupInDirectory, KeepsTheAnswerOfAProgramThatExists) {
    Touch("tool");
    // With no directory in PATH, "tool" can only come from the current directory.
    SetPath({});
    const std::int32_t notFound = platform::InterpreterOfThisSystem().notFoundAnswer;
    EXPECT_EQ(LookupCommand("tool /q", notFound), notFound);
    EXPECT_EQ(LookupCommand("missing /q", notFound), CodeCommandNotFound);
    // No file named "exit" was created, so the answer is kept through the interpreter's own
    // commands.
    EXPECT_EQ(LookupCommand("exit 1", 1), 1);  // a built-in of both interpreters
}

TEST_F(LookupInDirectory, SearchesTheCurrentDirectoryFirstThenPathInOrder) {
    Touch("both");
    Touch("first/both");
    Touch("first/later");
    Touch("second/later");
    fs::create_directories(dir_ / "second" / "sub");
    // "second" stands before "first", so "later", present in both, must come from "second"; "both"
    // also lies in the current directory, which wins over PATH.
    SetPath({"", In("second"), "", In("first"), ""});
    const struct {
        const char* name;
        std::string fullPath;
    } cases[] = {
        {"both", In("both")},
        {"later", In("second/later")},
        {"sub", In("second/sub")},
    };
    for (const auto& c : cases) {
        std::string found;
        EXPECT_TRUE(platform::SearchEnvironmentPath(c.name, &found)) << c.name;
        // Compared as paths, so that a different spelling of the separators does not count as a
        // difference.
        EXPECT_EQ(fs::path(found), fs::path(c.fullPath)) << c.name;
    }
    // One string serves all three failing searches, which shows that a failure leaves the caller's
    // value alone.
    std::string found = "untouched";
    EXPECT_FALSE(platform::SearchEnvironmentPath("nowhere", &found));
    EXPECT_FALSE(platform::SearchEnvironmentPath("", &found));
    EXPECT_FALSE(platform::SearchEnvironmentPath(std::string(2 * platform::kSearchResultSize, 'y').c_str(), &found));
    EXPECT_EQ(found, "untouched");
}

TEST_F(LookupInDirectory, AnEmptyPathLeavesOnlyTheCurrentDirectory) {
    Touch("here");
    Touch("bin/there");
    SetPath({});
    std::string found;
    EXPECT_TRUE(platform::SearchEnvironmentPath("here", &found));
    EXPECT_FALSE(platform::SearchEnvironmentPath("there", &found));
    // "there" exists under bin, but neither it nor "there.exe" is in the current directory, so the
    // answer 1 becomes CodeCommandNotFound.
    EXPECT_EQ(LookupCommand("there -x", 1), CodeCommandNotFound);
}
