/*
 * Checks which findings a single record brings when its command would go wrong in cmd: quotes that
 * get removed, a `start` that does not wait, a line beyond the length limit. Every test walks a
 * table of records, passes each through Job to the inspection and compares the outcome with the
 * row. Found gives short strings that are compared as a whole list, while InspectArgumentFile
 * gives the full report where column, severity or message matter. Records that are wrong for
 * WindowsSystem are inspected again for HostSystem, where the quote and `start` rules do not apply
 * and the length limit is a larger one.
 */
#include "check/inspect_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// cmd /c removes the first and the last double quote of a line that begins
// with one, unless it holds exactly two with none of &<>()@^| between them.
TEST_F(InspectTest, QuotesTheInterpreterStrips) {
    struct Case {
        std::string record;
        bool stripped;
        // The command as cmd is left with it, in the single quotes of the message. In the second
        // row the first and the last double quote go, so the two inner ones stay and now pair up
        // wrongly: C:\Tools\setup.exe" "/log C:\x y.log /s.
        const char* runs;
    };
    // The raw strings end at a closing parenthesis followed by a double quote, so a record holding
    // that pair needs another delimiter. The row with the tab is an ordinary literal because \t
    // would stay two characters in a raw one.
    const std::vector<Case> cases = {
        {R"(0 000 "C:\Program Files (x86)\Vendor\uninstall.exe" /S)", true,
         R"('C:\Program Files (x86)\Vendor\uninstall.exe /S')"},
        {R"(0 000 "C:\Tools\setup.exe" "/log C:\x y.log" /s)", true, R"('C:\Tools\setup.exe" "/log C:\x y.log /s')"},
        {R"(0 000 "C:\Tools\setup.exe" /s "/log=C:\x y.log")", true, R"('C:\Tools\setup.exe" /s "/log=C:\x y.log')"},
        {R"(0 000 "C:\a b\x.exe" "")", true, R"('C:\a b\x.exe" "')"},
        // cmd tests the name before it expands a variable: it never finds it.
        {R"(0 000 "%ProgramFiles%\Vendor Tool\probe tool.exe" /S)", true,
         R"('%ProgramFiles%\Vendor Tool\probe tool.exe /S')"},
        {R"(0 000 "%ProgramFiles%\Vendor Tool\probe tool.exe")", true,
         R"('%ProgramFiles%\Vendor Tool\probe tool.exe')"},
        {R"(0 000 force "C:\a&b\x.exe" /S)", true, R"('C:\a&b\x.exe /S')"},
        {"0 000 \t \"C:\\a&b\\x.exe\" /S", true, R"('C:\a&b\x.exe /S')"},
        {R"(0 000 "C:\Program Files\Vendor\setup.exe" /S)", false, ""},
        {R"(0 000 "setup.exe")", false, ""},
        {R"(0 000 call "C:\Program Files (x86)\Vendor\uninstall.exe" /S)", false, ""},
        {R"(0 000 C:\Tools\setup.exe "/log C:\x y.log" /s)", false, ""},
        // Wrapped once more: what cmd runs is the line the author meant.
        {R"(0 000 ""C:\Program Files (x86)\Vendor\uninstall.exe" /S")", false, ""},
        {R"(0 000 ""C:\Tools\setup.exe" "/log C:\x y.log" /s")", false, ""},
        {R"(0 000 "setup.exe /log="C:\x y.log" /s")", false, ""},
        {R"(0 000 ""%ProgramFiles%\Vendor Tool\probe tool.exe" /S")", false, ""},
        {R"(0 000 call "%ProgramFiles%\Vendor Tool\probe tool.exe" /S)", false, ""},
        // Commands that do not run here are not handed to the interpreter.
        {R"(0 000 update "C:\Program Files (x86)\x.exe" /S)", false, ""},
        {R"(1 000 "C:\Program Files (x86)\x.exe" /S)", false, ""},
    };
    for (const Case& c : cases) {
        const CheckReport report = InspectArgumentFile(Job({c.record}), On(WindowsSystem()));
        std::vector<const Finding*> found;
        for (const Finding& finding : report.findings) {
            // Other findings may stand beside this one: a record with the `update` prefix also
            // brings record-skipped-by-mode. Counting the whole report would therefore fail rows
            // that expect no quote finding.
            if (finding.name == "quotes-stripped") found.push_back(&finding);
        }
        // ASSERT rather than EXPECT, because found[0] is read below and must exist. A failure ends
        // the test, so the rows behind it are not tried.
        ASSERT_EQ(found.size(), c.stripped ? 1u : 0u) << c.record;
        if (!c.stripped) continue;
        EXPECT_EQ(found[0]->severity, Severity::Warning);
        // Columns count from 1 within the whole record, so the prefix and the blanks before the
        // command are included. For `0 000 force "C:\a&b\x.exe" /S` the quote has index 12 and the
        // finding column 13.
        EXPECT_EQ(found[0]->column, c.record.find('"') + 1) << c.record;
        EXPECT_NE(found[0]->message.find(std::string("runs ") + c.runs +
                                         ": put one more pair of double quotes around the whole line, or begin it "
                                         "with 'call ' (under Wine 8 'call' turns every code but 0 into 1)"),
                  std::string::npos)
            << found[0]->message;
        // /bin/sh keeps every quote.
        EXPECT_EQ(Found(Job({c.record}), On(HostSystem())), std::vector<std::string>{}) << c.record;
    }
}

// The cmd that `cmd /c` starts applies the quote rule to its own text.
TEST_F(InspectTest, QuotesTheInnerInterpreterStrips) {
    struct Case {
        std::string record;
        // Columns start at 1, which leaves 0 free as the mark. In the first row six characters of
        // record head and seven of `cmd /c ` precede the quote, hence 14; with `cmd /c` nested
        // twice it is the innermost text's quote that counts, at 21.
        std::size_t column;  // 0: no finding
        // A part of the message is enough: the first row pins the full wording, later ones only
        // the reason or the resulting command.
        const char* message;
    };
    const std::vector<Case> cases = {
        {R"(0 000 cmd /c "C:\Program Files (x86)\Vendor\x.exe" /code=16)", 14,
         "the cmd that 'cmd /c' starts removes the first and the last double quote of its text (one of &<>()@^| "
         "between the two quotes) and runs 'C:\\Program Files (x86)\\Vendor\\x.exe /code=16': put one more pair of "
         "double quotes around that text"},
        {R"(0 000 CMD.exe /C   "C:\a b\x.exe" "/log C:\x y.log")", 20, "(more than two double quotes)"},
        {R"(0 000 call cmd /c "C:\a&b\x.exe")", 19, "runs 'C:\\a&b\\x.exe'"},
        {R"(0 000 cmd /c cmd /c "C:\a (b)\x.exe")", 21, "runs 'C:\\a (b)\\x.exe'"},
        // The outer line wrapped once more hands on the text meant.
        {R"(0 000 ""C:\a (b)\cmd.exe" /c "C:\a b\x.exe" /S")", 0, ""},
        {R"(0 000 cmd /c ""C:\Program Files (x86)\Vendor\x.exe" /code=16")", 0, ""},
        {R"(0 000 cmd /c "C:\Program Files\Vendor\x.exe" /code=16)", 0, ""},
        {R"(0 000 cmd /k "C:\a (b)\x.exe")", 0, ""},
        // The cmd that runs the line has expanded the variable already.
        {R"(0 000 cmd /c "%ProgramFiles%\Vendor Tool\x.exe" /S)", 0, ""},
    };
    for (const Case& c : cases) {
        const CheckReport report = InspectArgumentFile(Job({c.record}), On(WindowsSystem()));
        if (c.column == 0) {
            // Counts findings of every name, so a row that wraps the outer line must not bring a
            // finding for the outer cmd either.
            EXPECT_EQ(report.findings.size(), 0u) << c.record;
            continue;
        }
        ASSERT_EQ(report.findings.size(), 1u) << c.record;
        EXPECT_EQ(report.findings[0].name, "quotes-stripped");
        EXPECT_EQ(report.findings[0].column, c.column) << c.record;
        EXPECT_NE(report.findings[0].message.find(c.message), std::string::npos) << report.findings[0].message;
        EXPECT_EQ(Found(Job({c.record}), On(HostSystem())), std::vector<std::string>{}) << c.record;
    }
}

// `start` returns its own 0 at once unless it waits for what it starts.
TEST_F(InspectTest, StartWithoutWait) {
    struct Case {
        std::string record;
        std::vector<std::string> expected;
    };
    // `/wait` counts only as an option of `start` itself: behind the program name, as in `START
    // setup.exe /wait`, it belongs to the program and the finding stays. `call` and `cmd /c` in
    // front are looked through, case is ignored, and `starter.exe` shows that the whole word must
    // match.
    const std::vector<Case> cases = {
        {R"(0 000 start "" setup.exe)", {"start-without-wait:4"}},
        {"0 000 START setup.exe /wait", {"start-without-wait:4"}},
        {"0 000 call start /min setup.exe", {"start-without-wait:4"}},
        {R"(0 000 cmd /c start "" setup.exe)", {"start-without-wait:4"}},
        {R"(0 000 start "" /wait setup.exe)", {}},
        {"0 000 Start /WAIT setup.exe", {}},
        {"0 000 update start setup.exe", {"record-skipped-by-mode:4"}},
        {"0 000 starter.exe", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Found(Job({c.record}), On(WindowsSystem())), c.expected) << c.record;
    }
    EXPECT_EQ(Found(Job({"0 000 start x"}), On(HostSystem())), std::vector<std::string>{});
    // Found's strings do not show the column, so the report is read. Six characters of head, four
    // of `call` and two blanks put `start` at column 13, not at the start of the command.
    const CheckReport report = InspectArgumentFile(Job({"0 000 call  start x"}), On(WindowsSystem()));
    ASSERT_EQ(report.findings.size(), 1u);
    EXPECT_EQ(report.findings[0].column, 13u);
}

TEST_F(InspectTest, CommandLongerThanTheInterpreterTakes) {
    // Exactly at the limit, 8191 characters, so one more `x` in a row is the first length that
    // must be reported.
    const std::string longest(platform::kCmdLineLimit, 'x');
    struct Case {
        const char* label;
        std::string record;
        std::vector<std::string> expected;
        CheckOptions options;
    };
    // The length is that of the command cmd would get, not of the record: the prefix is gone and
    // the placeholder replaced. With an empty external variable, 8191 characters plus `!{EXTVAR}`
    // still fit, and one `x` more makes 8192 and brings the finding.
    const std::vector<Case> cases = {
        {"as long as cmd takes", "0 000 " + longest, {}, On(WindowsSystem())},
        {"one character more", "0 000 " + longest + "x", {"command-too-long:4"}, On(WindowsSystem())},
        {"the prefix is removed first", "0 000 force " + longest, {}, On(WindowsSystem())},
        {"the placeholder is replaced by nothing",
         "0 000 " + longest + "!{EXTVAR}",
         {"placeholder-plain:4"},
         On(WindowsSystem())},
        {"the external variable counts as empty", "0 000 " + longest + "!{EXTVAR}", {}, On(WindowsSystem(), true)},
        {"and more than that", "0 000 " + longest + "x!{EXTVAR}", {"command-too-long:4"}, On(WindowsSystem(), true)},
        {"a command skipped in this mode",
         "0 000 update " + longest + "x",
         {"record-skipped-by-mode:4"},
         On(WindowsSystem())},
        {"a flag command", "0 000 flag abort_ne 0 " + longest, {"rules-without-step:5"}, On(WindowsSystem())},
        {"the shell takes more", "0 000 " + longest + "x", {}, On(HostSystem())},
        {"but not everything", "0 000 " + std::string(131072, 'x'), {"command-too-long:4"}, On(HostSystem())},
    };
    for (const Case& c : cases) {
        // Shows the label on failure, since the record itself runs to thousands of characters.
        EXPECT_EQ(Found(Job({c.record}), c.options), c.expected) << c.label;
    }
    // Two characters over the limit, so that the message must give the real length, 8193, and not
    // merely the limit plus one.
    const CheckReport report = InspectArgumentFile(Job({"0 000 " + longest + "xy"}), On(WindowsSystem()));
    ASSERT_EQ(report.findings.size(), 1u);
    EXPECT_EQ(report.findings[0].severity, Severity::Error);
    EXPECT_EQ(report.findings[0].message,
              "the command is 8193 characters long: the interpreter takes at most 8191, so nothing of it runs");
}

}  // namespace
