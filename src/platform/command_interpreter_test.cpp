#include "platform/command_interpreter.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The programs of these tables: every name but those that hold "missing", and
// but those with a variable in them, which name no file as written.
bool NamesProgram(const std::string& name) {
    return name.find("missing") == std::string::npos && !platform::HoldsCmdVariable(name);
}

// The variables of these tables.
bool Variable(const std::string& name, std::string* value) {
    if (name != "ProgramFiles" && name != "CD") return false;
    *value = name == "CD" ? R"(C:\job)" : R"(C:\Program Files)";
    return true;
}

}  // namespace

TEST(CmdRunsText, KeepsTwoQuotesAroundAProgramsNameElseRemovesTheFirstAndTheLast) {
    const struct {
        const char* line;
        const char* runs;
    } cases[] = {
        {R"("C:\Program Files\Vendor\setup.exe" /S)", R"("C:\Program Files\Vendor\setup.exe" /S)"},
        {R"("setup.exe")", R"("setup.exe")"},
        {R"("C:\Program Files (x86)\Vendor\uninstall.exe" /S)", R"(C:\Program Files (x86)\Vendor\uninstall.exe /S)"},
        {R"("C:\a&b\x.exe" /S)", R"(C:\a&b\x.exe /S)"},
        {R"("C:\a@b\x.exe")", R"(C:\a@b\x.exe)"},
        // Special characters outside the two quotes do not count.
        {R"("C:\a b\x.exe" > out.txt)", R"("C:\a b\x.exe" > out.txt)"},
        {R"("C:\Tools\setup.exe" "/log C:\x y.log" /s)", R"(C:\Tools\setup.exe" "/log C:\x y.log /s)"},
        {R"(""C:\a b\x.exe" /S")", R"("C:\a b\x.exe" /S)"},
        // What follows the last quote stays.
        {R"("x" "y" z)", R"(x" "y z)"},
        // Blanks and tabs before the first quote are passed over, and go.
        {" \t\"C:\\a&b\\x.exe\" /S", "C:\\a&b\\x.exe /S"},
        {"  \"C:\\a b\\x.exe\" /S", "  \"C:\\a b\\x.exe\" /S"},
        // One quote alone is the first and the last.
        {R"("C:\a b\x.exe /S)", R"(C:\a b\x.exe /S)"},
        {R"(")", ""},
        // The text between the two must name a program, as written: a name
        // with a variable in it names no file.
        {R"("C:\Program Files\Vendor\missing.exe" /S)", R"(C:\Program Files\Vendor\missing.exe /S)"},
        {R"("%ProgramFiles%\Vendor Tool\probe tool.exe" /S)", R"(%ProgramFiles%\Vendor Tool\probe tool.exe /S)"},
        {R"("%ProgramFiles%\Vendor Tool\probe tool.exe")", R"(%ProgramFiles%\Vendor Tool\probe tool.exe)"},
        {R"("C:\100%\x.exe" /S)", R"("C:\100%\x.exe" /S)"},
        // Only a line that begins with a quote is touched.
        {R"(call "C:\Program Files (x86)\x.exe" "a b")", R"(call "C:\Program Files (x86)\x.exe" "a b")"},
        {R"(setup.exe "/log C:\x y.log")", R"(setup.exe "/log C:\x y.log")"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::CmdRunsText(c.line, NamesProgram), c.runs) << c.line;
    }
}

// The program-name test is asked only where the other conditions hold.
TEST(CmdRunsText, AsksForTheNameOnlyOfTwoQuotesWithoutSpecialCharacters) {
    std::set<std::string> asked;
    const auto record = [&asked](const std::string& name) {
        asked.insert(name);
        return true;
    };
    for (const char* line :
         {R"("C:\a b\x.exe" /S)", R"("C:\a (b)\x.exe" /S)", R"("a" "b")", R"("%X%\y.exe")", R"(x.exe "a")"}) {
        platform::CmdRunsText(line, record);
    }
    EXPECT_EQ(asked, (std::set<std::string>{R"(C:\a b\x.exe)", R"(%X%\y.exe)"}));
}

TEST(CmdCalledText, IsWhatFollowsALeadingCall) {
    const struct {
        const char* line;
        const char* runs;
    } cases[] = {
        {R"(call "C:\missing.exe" /S)", R"("C:\missing.exe" /S)"},
        {"CALL \t setup.exe", "setup.exe"},
        {" \tcall setup.exe", "setup.exe"},
        {"call", "call"},
        {"call ", ""},
        {"caller.exe /S", "caller.exe /S"},
        {"recall x", "recall x"},
        {"setup.exe", "setup.exe"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::CmdCalledText(c.line), c.runs) << c.line;
}

// A `cmd /c` hands its text to an interpreter of its own, which applies the
// quote rule to it again.
TEST(CmdRunsCommand, FollowsCallAndCmdCIntoTheTextTheyRun) {
    const struct {
        const char* line;
        const char* runs;
    } cases[] = {
        {R"(cmd /c "C:\Program Files (x86)\Vendor\x.exe" /code=16)", R"(C:\Program Files (x86)\Vendor\x.exe /code=16)"},
        {R"(CMD.EXE /C "C:\a b\x.exe" /S)", R"("C:\a b\x.exe" /S)"},
        {"cmd\t/c  \t\"C:\\a&b\\x.exe\"", R"(C:\a&b\x.exe)"},
        {R"(cmd /c ""C:\a (b)\x.exe" /S")", R"("C:\a (b)\x.exe" /S)"},
        // The line's variables are expanded after its quotes were tested, and
        // before the inner cmd tests its own.
        {R"("%CD%\a.exe" /S)", R"(C:\job\a.exe /S)"},
        {R"(call cmd /c "%ProgramFiles%\x.exe" /S)", R"("C:\Program Files\x.exe" /S)"},
        {R"(cmd /c "%ProgramFiles%\missing.exe" /S)", R"(C:\Program Files\missing.exe /S)"},
        {R"(cmd /c cmd /c call "C:\a (b)\x.exe")", R"("C:\a (b)\x.exe")"},
        {R"("C:\a (b)\x.exe" /S)", R"(C:\a (b)\x.exe /S)"},
        {"cmd /c", ""},
        {"cmd /k x.exe", "cmd /k x.exe"},
        {"cmd /cx.exe", "cmd /cx.exe"},
        {"cmdx /c x.exe", "cmdx /c x.exe"},
        {"C:\\Windows\\System32\\cmd.exe /c x", "C:\\Windows\\System32\\cmd.exe /c x"},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::CmdRunsCommand(c.line, NamesProgram, Variable), c.runs) << c.line;
}

TEST(CmdExpandedText, ReplacesTheVariablesThatAreSet) {
    const struct {
        const char* text;
        const char* expanded;
    } cases[] = {
        {R"(%CD%\tool.exe /q)", R"(C:\job\tool.exe /q)"},
        {R"("%ProgramFiles%\x y\a.exe" %CD%)", R"("C:\Program Files\x y\a.exe" C:\job)"},
        {"%UNSET%\\a.exe", "%UNSET%\\a.exe"},
        {"%UNSET%CD%x", "%UNSETC:\\jobx"},
        {"100% done", "100% done"},
        {"%%CD%", "%C:\\job"},
        {"%CD:~0,2%", "%CD:~0,2%"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::CmdExpandedText(c.text, Variable), c.expanded) << c.text;
}

TEST(CmdStartsWithoutWaiting, IsAStartWithoutWaitBeforeItsProgram) {
    const struct {
        const char* command;
        bool withoutWaiting;
    } cases[] = {
        {R"(start "" setup.exe)", true},
        {"START setup.exe /wait", true},  // a switch of the program
        {"start /b setup.exe", true},
        {"  start", true},
        {R"(start "" /wait setup.exe)", false},
        {R"(start /WAIT "" "C:\a b\setup.exe" /S)", false},
        {R"(start /b/wait setup.exe)", false},
        {"start/wait setup.exe", false},
        {R"(start "title /wait" setup.exe)", true},
        {"starter.exe", false},
        {"setup.exe start", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::CmdStartsWithoutWaiting(c.command), c.withoutWaiting) << c.command;
}

TEST(InterpreterCommands, CmdKnowsItsInternalCommandsInAnyCase) {
    const struct {
        const char* command;
        bool internal;
    } cases[] = {
        {"copy nosuchfile.txt x.txt", true},
        {"TYPE x", true},
        {"Md new", true},
        {"ren a b", true},
        {"del /q x", true},
        {"cd\\windows", true},
        {"dir/w", true},
        {"if(1==1) x", true},
        {"echo", true},
        {"call \"C:\\a b\\x.exe\" /S", true},
        {"copyx a b", false},
        {"setup.exe /S", false},
        {"\"copy\" a b", false},
        {" copy a b", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::IsCmdInternalCommand(c.command), c.internal) << c.command;
}

TEST(InterpreterCommands, TheShellKnowsItsBuiltinsAsWritten) {
    const struct {
        const char* command;
        bool builtin;
    } cases[] = {
        {"exit 3", true},
        {"cd /tmp && x", true},
        {"test -f x", true},
        {"[ -f x ]", true},
        {"if true; then x; fi", true},
        {"exit;", true},
        {"true", true},
        {"EXIT 3", false},
        {"exitx", false},
        {"./exit", false},
        {"probe exit 1", false},
        {"(false)", true},  // a subshell
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::IsShellBuiltin(c.command), c.builtin) << c.command;
}

// What the lookup takes of the shell's quoting: the first word as the shell
// runs it, behind blanks and assignments; expansions are not made.
TEST(ShellRunsText, RemovesTheFirstWordsQuotingAndPassesOverAssignments) {
    const struct {
        const char* line;
        const char* runs;
    } cases[] = {
        {"/bin/false -x", "/bin/false -x"},
        {" \t/bin/false\t-x", "/bin/false\t-x"},
        {"'false'", "false"},
        {"\"/bin/fal\"se /q -x", "/bin/false /q -x"},
        {"\\false", "false"},
        {"'/opt/my tools/x' y", "\"/opt/my tools/x\" y"},
        {"\"/opt/a\\\"b\\x\" y", "/opt/a\"b\\x y"},
        {"FOO=1 false", "false"},
        {"A=1 B='x y' C=\"\" /bin/false -x", "/bin/false -x"},
        {"FOO=1", ""},
        {"1A=2 x", "1A=2 x"},
        {"'A'=1 x", "A=1 x"},
        {"x A=1", "x A=1"},
        {"(false)", "(false)"},
        {"FOO=1 (false)", "(false)"},
        {"$HOME/bin/x -y", "$HOME/bin/x -y"},
        {"'unclosed", "'unclosed"},
        {"FOO=1 \"/bin/x y", "\"/bin/x y"},
        {"x;y", "x;y"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::ShellRunsText(c.line), c.runs) << c.line;
}

TEST(InterpreterRules, EachSystemRunsItsOwnInterpretersText) {
    const auto namesNothing = [](const std::string&) { return false; };
    const auto noVariable = [](const std::string&, std::string*) { return false; };
    const platform::InterpreterRules windows = platform::WindowsProductRules();
    const platform::InterpreterRules host = platform::HostRules(131071);
    // cmd removes the first and the last quote; the shell its own quoting.
    EXPECT_EQ(platform::InterpreterRunsText(windows, "\"x\" 'y'", namesNothing, noVariable), "x 'y'");
    EXPECT_EQ(platform::InterpreterRunsText(host, "'x' \"y\"", namesNothing, noVariable), "x \"y\"");
    EXPECT_TRUE(platform::IsInterpreterCommand(windows, "COPY a b"));
    EXPECT_FALSE(platform::IsInterpreterCommand(host, "COPY a b"));
    EXPECT_TRUE(platform::IsInterpreterCommand(host, "exit 3"));
    EXPECT_EQ(windows.notFoundAnswer, 9009);
    EXPECT_EQ(host.notFoundAnswer, 127);
}
