/*
 * Checks the command line from the words a user types to the filled options or the refusal. Parse
 * runs both stages, ReadToolCommandLine and TakeCheckOptions, and gives the first message that is
 * not empty, so the cases cover the table in CheckTool together with the code that reads its
 * indexes. What --system accepts depends on the build, and the expectations follow it.
 */
#include "check/check_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/command_interpreter.h"

namespace {

// What the front door does with the words: read them against the checker's
// table, then take them into its options.
std::string Parse(std::vector<const char*> words, CheckOptions* options) {
    // The program's name takes the first place, as in `argv`.
    words.insert(words.begin(), "ostmerrow-check");
    ToolCommandLine line;
    const std::string wrong = ReadToolCommandLine(CheckTool(), static_cast<int>(words.size()), words.data(), &line);
    return wrong.empty() ? TakeCheckOptions(line, options) : wrong;
}

TEST(CheckOptions, ReadsEveryOptionAndOneFile) {
    CheckOptions options;
    EXPECT_EQ(Parse({"--update", "--autonomic", "--preinstall", "--plan", "--format=json", "gf.arg"}, &options), "");
    EXPECT_TRUE(options.update && options.autonomic && options.preinstall && options.plan && options.json);
    EXPECT_EQ(options.file, "gf.arg");

    CheckOptions dashed;
    // Behind "--" a word is an operand even if it begins with dashes.
    EXPECT_EQ(Parse({"--", "--odd-name"}, &dashed), "");
    EXPECT_EQ(dashed.file, "--odd-name");

    CheckOptions lastFormat;
    // The last --format wins, and options may follow the file.
    EXPECT_EQ(Parse({"--format=json", "gf.arg", "--format=text"}, &lastFormat), "");
    EXPECT_FALSE(lastFormat.json);
}

TEST(CheckOptions, RefusesWhatItCannotUse) {
    struct Case {
        std::vector<const char*> words;
        const char* wrong;
    };
    // The first three refusals come from TakeCheckOptions; the others are made while the words are
    // read, before it is called.
    const std::vector<Case> cases = {
        {{}, "no file named"},
        {{"--plan"}, "no file named"},
        {{"a", "b"}, "more than one file: b"},
        {{"--format=xml", "a"}, "--format takes text or json: --format=xml"},
        {{"-update", "a"}, "unknown option: -update"},
        {{"--runs", "3", "a"}, "unknown option: --runs"},
    };
    for (const Case& c : cases) {
        CheckOptions options;
        EXPECT_EQ(Parse(c.words, &options), c.wrong);
    }
}

// --system windows judges by the Windows product's rules on every build; the
// host's own rules only on the host build.
TEST(CheckOptions, TheSystemIsWindowsOrThisBuildsOwn) {
    CheckOptions windows;
    EXPECT_EQ(Parse({"--system", "windows", "gf.arg"}, &windows), "");
    EXPECT_STREQ(windows.system.system, "windows");
    EXPECT_EQ(windows.system.interpreter, platform::Interpreter::Cmd);
    EXPECT_EQ(windows.system.lineLimit, platform::kCmdLineLimit);

    const platform::InterpreterRules own = platform::InterpreterOfThisSystem();
    const bool hostBuild = std::string(own.system) == "host";
    CheckOptions host;
    // Where the build is not the host build, "host" is refused and the message offers "windows"
    // alone.
    EXPECT_EQ(Parse({"--system", "host", "gf.arg"}, &host), hostBuild ? "" : "--system takes windows: host");
    if (hostBuild) {
        EXPECT_EQ(host.system.interpreter, platform::Interpreter::Shell);
        EXPECT_EQ(host.system.lineLimit, own.lineLimit);
        // Expected only on the host build: on Windows the name gives the machine's own rules,
        // whose code page may be UTF-8.
        EXPECT_FALSE(windows.system.textIsUtf8);
    }
    CheckOptions other;
    EXPECT_EQ(Parse({"--system", "dos", "gf.arg"}, &other),
              hostBuild ? "--system takes windows or host: dos" : "--system takes windows: dos");
}

}  // namespace
