#include "platform/command_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(AbsoluteCommandPath, WindowsRuleWantsADriveRoot) {
    const struct {
        const char* part;
        bool absolute;
    } cases[] = {
        {"C:\\tools\\flash", true},
        {"C:\\Program Files\\x", true},
        {"?:\\x", true},  // any character before the colon
        {"C:\\", true},
        {"C:", false},
        {"C:x", false},
        {"C:/tools", false},
        {"\\\\server\\share\\x", false},
        {"\\tools\\x", false},
        {"tools\\x", false},
        {"/usr/bin/x", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::HasDriveRoot(c.part), c.absolute) << c.part;
}

TEST(AbsoluteCommandPath, PosixRuleWantsASlash) {
    const struct {
        const char* part;
        bool absolute;
    } cases[] = {
        {"/usr/bin/x", true}, {"/opt/my tools/x", true},   {"/", true},     {"./x", false},
        {"x/y", false},       {"C:\\tools\\flash", false}, {"\"/x", false}, {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::HasSlashRoot(c.part), c.absolute) << c.part;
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

TEST(AnyPathEntry, VisitsNonEmptyEntriesInOrderUntilOneAnswersTrue) {
    const struct {
        const char* list;
        std::vector<std::string> entries;
    } cases[] = {
        {"a;b;c", {"a", "b", "c"}}, {";;a;;b;", {"a", "b"}}, {"", {}}, {";", {}}, {"only", {"only"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> seen;
        EXPECT_FALSE(platform::AnyPathEntry(c.list, ';', [&](const std::string& entry) {
            seen.push_back(entry);
            return false;
        }));
        EXPECT_EQ(seen, c.entries) << c.list;
    }
    std::vector<std::string> seen;
    EXPECT_TRUE(platform::AnyPathEntry("a;b;c", ';', [&](const std::string& entry) {
        seen.push_back(entry);
        return entry == "b";
    }));
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
}
