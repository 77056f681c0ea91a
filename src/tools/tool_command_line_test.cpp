/*
 * Checks the reading of command lines and the layout of the help text on a small sample tool. Read
 * puts the program name in front of the words and gives back both the parsed line and the message;
 * Shown flattens a parsed line into one string, so a table row can state options, operands and the
 * place of "--" together. The help text is compared with literal lines, so its wording, column
 * widths and order are all fixed here.
 */
#include "tools/tool_command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

enum SampleOption { Flag, Path };

// A null `formatHelp` makes a tool without --format. The exit codes stand out of order, which lets
// the help test see that they are sorted.
ToolDescription Sample(const char* formatHelp) {
    return {"sample",
            {"[OPTIONS] FILE", "--other"},
            "Does a sample's work.",
            {{"--flag", nullptr, "a switch"}, {"--path", "PATH", "a path\nover two lines"}},
            formatHelp,
            {{0, "done"}, {7, "no whole answer"}, {1, "failed"}},
            7};
}

// `wrong` is overwritten by each call and so speaks only for the latest one. The returned line
// holds strings of its own and does not depend on `words`.
ToolCommandLine Read(const ToolDescription& tool, std::vector<const char*> words, std::string* wrong) {
    words.insert(words.begin(), "sample");
    ToolCommandLine line;
    *wrong = ReadToolCommandLine(tool, static_cast<int>(words.size()), words.data(), &line);
    return line;
}

// "0:value" for each given option, then "| operands", "||" marking "--".
std::string Shown(const ToolCommandLine& line) {
    std::string shown;
    for (const GivenOption& given : line.options) shown += std::to_string(given.option) + ":" + given.value + " ";
    shown += "|";
    for (std::size_t i = 0; i < line.operands.size(); ++i) {
        // Marks the place before the first operand behind "--": for "a -- --flag" the count is 1,
        // so the bar comes before operand 1.
        if (line.doubleDash && i == line.operandsBeforeDoubleDash) shown += "|";
        shown += " " + line.operands[i];
    }
    // With nothing behind "--" the loop never meets that place. A lone "--" has 0 operands and a
    // count of 0, which gives "||".
    if (line.doubleDash && line.operandsBeforeDoubleDash == line.operands.size()) shown += "|";
    return shown;
}

TEST(ToolCommandLine, ReadsOptionsAndOperandsAlike) {
    struct Case {
        std::vector<const char*> words;
        std::string shown;  ///< empty when refused
        std::string wrong;
    };
    // The numbers are places in the sample's table: 0 is --flag, whose value stays empty, and 1 is
    // --path. An empty operand shows as nothing between two blanks, as in "| -  y".
    const std::vector<Case> cases = {
        {{"--flag", "x"}, "0: | x", ""},
        {{"x", "--path", "p", "--flag"}, "1:p 0: | x", ""},
        // A value is the next word, whatever it looks like.
        {{"--path", "--flag"}, "1:--flag |", ""},
        {{"-", "", "y"}, "| -  y", ""},
        {{"a", "--", "--flag", "-h", "b"}, "| a| --flag -h b", ""},
        {{"--"}, "||", ""},
        {{"--path"}, "", "--path needs PATH"},
        {{"--bogus", "x"}, "", "unknown option: --bogus"},
        {{"-flag"}, "", "unknown option: -flag"},
        {{"--flag=1"}, "", "unknown option: --flag=1"},
        {{"--format=yaml"}, "", "--format takes text or json: --format=yaml"},
        {{"--format"}, "", "unknown option: --format"},
    };
    for (const Case& c : cases) {
        std::string trace;
        // The quotes keep an empty word visible in the trace of a failed row.
        for (const char* word : c.words) trace += std::string("'") + word + "' ";
        SCOPED_TRACE(trace);
        std::string wrong;
        // The tool has --format here, so --format=yaml is refused for its value and not as an
        // unknown option.
        const ToolCommandLine line = Read(Sample("the form"), c.words, &wrong);
        EXPECT_EQ(wrong, c.wrong);
        // A refused line may be half filled, so its content is not compared.
        if (c.wrong.empty()) {
            EXPECT_EQ(Shown(line), c.shown);
        }
    }
}

TEST(ToolCommandLine, CommonOptions) {
    std::string wrong;
    EXPECT_TRUE(Read(Sample(nullptr), {"--help"}, &wrong).help);
    EXPECT_TRUE(Read(Sample(nullptr), {"x", "-h"}, &wrong).help);
    EXPECT_TRUE(Read(Sample(nullptr), {"--version"}, &wrong).version);
    EXPECT_EQ(wrong, "");
    EXPECT_TRUE(Read(Sample("the form"), {"--format=json"}, &wrong).json);
    // Each --format assigns the flag anew, so the later text switches json off again.
    EXPECT_FALSE(Read(Sample("the form"), {"--format=json", "--format=text"}, &wrong).json);
    EXPECT_EQ(wrong, "");
    // A tool without a --format option does not know it.
    Read(Sample(nullptr), {"--format=json"}, &wrong);
    EXPECT_EQ(wrong, "unknown option: --format=json");
}

TEST(ToolCommandLine, HelpTextIsMadeFromTheTables) {
    // The widest head is --format=text|json with 18 characters, so each option's help starts after
    // 22; "--path PATH" has 11 and gets 9 blanks behind it.
    const std::string help = ToolHelpText(Sample("text or json\nform"));
    EXPECT_EQ(help.rfind("usage: sample [OPTIONS] FILE\n       sample --other\nDoes a sample's work.\n", 0), 0u) << help;
    // Every option, with its value's name; a help of two lines keeps its column.
    const std::string path = "\n  --path PATH         a path\n                      over two lines\n";
    EXPECT_NE(help.find(path), std::string::npos) << help;
    // The line feeds at both ends make each match a whole line, so a change in indent or padding
    // is noticed.
    for (const char* head : {"\n  --flag              a switch\n",
                             "\n  --format=text|json  text or json\n",
                             "\n  --help, -h          this text\n",
                             "\n  --version           the version\n",
                             "\n  --                  the words behind it are no options\n"}) {
        EXPECT_NE(help.find(head), std::string::npos) << head << help;
    }
    // The tool's exit codes and the usage code of every tool, in order.
    EXPECT_NE(help.find("Exit codes:\n  0  done\n  1  failed\n  4  a wrong command line\n  7  no whole answer\n"),
              std::string::npos)
        << help;
    // Neither the option table nor another part of the text may mention --format when the tool has
    // none.
    EXPECT_EQ(ToolHelpText(Sample(nullptr)).find("--format"), std::string::npos);
}

}  // namespace
