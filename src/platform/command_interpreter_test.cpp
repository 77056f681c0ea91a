#include "platform/command_interpreter.h"

#include <gtest/gtest.h>

TEST(CmdRunsText, KeepsExactlyTwoQuotesWithoutSpecialCharactersElseRemovesTheFirstAndTheLast) {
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
        // Only a line that begins with a quote is touched.
        {R"(call "C:\Program Files (x86)\x.exe" "a b")", R"(call "C:\Program Files (x86)\x.exe" "a b")"},
        {R"(setup.exe "/log C:\x y.log")", R"(setup.exe "/log C:\x y.log")"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::CmdRunsText(c.line), c.runs) << c.line;
    }
}

TEST(CmdCalledText, IsWhatFollowsALeadingCall) {
    const struct {
        const char* line;
        const char* runs;
    } cases[] = {
        {R"(call "C:\missing.exe" /S)", R"("C:\missing.exe" /S)"},
        {"CALL \t setup.exe", "setup.exe"},
        {"call", "call"},
        {"call ", ""},
        {"caller.exe /S", "caller.exe /S"},
        {"recall x", "recall x"},
        {"setup.exe", "setup.exe"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::CmdCalledText(c.line), c.runs) << c.line;
}
