#include "check/inspect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/command_interpreter.h"
#include "scratch_directory.h"

namespace {

// A job directory of its own for each test, holding `files` plain files.
class InspectTest : public ScratchDirectoryTest {
protected:
    void MakeFiles(int count) const {
        for (int i = 0; i < count; ++i) WriteFile("f" + std::to_string(i), "x");
    }

    // [Runtime] with FWPATH= this test's directory, then [Commands] whose
    // records begin on line 4, then [Manager]; CR LF line ends.
    std::string Job(const std::vector<std::string>& records) const {
        std::string text = "[Runtime]\r\nFWPATH=" + dir_.string() + "\r\n[Commands]\r\n";
        for (const std::string& record : records) text += record + "\r\n";
        return text + "[Manager]\r\n";
    }

    static std::vector<std::string> Found(const std::string& text, const CheckOptions& options = CheckOptions()) {
        std::vector<std::string> found;
        for (const Finding& finding : InspectArgumentFile(text, options).findings) {
            found.push_back(finding.name + ":" + std::to_string(finding.line));
        }
        return found;
    }

    // A whole argument file, checked with `options`, and its findings as Found gives them.
    struct TextCase {
        const char* label;
        std::string text;
        std::vector<std::string> expected;
        CheckOptions options;
    };

    static void ExpectFindings(const std::vector<TextCase>& cases) {
        for (const TextCase& c : cases) EXPECT_EQ(Found(c.text, c.options), c.expected) << c.label;
    }
};

CheckOptions With(bool update, bool autonomic, bool preinstall) {
    CheckOptions options;
    options.update = update;
    options.autonomic = autonomic;
    options.preinstall = preinstall;
    return options;
}

// A runner on Windows: cmd.exe, and 8-bit text in an ANSI code page.
platform::InterpreterRules WindowsSystem() { return platform::WindowsProductRules(); }

// A runner on the host: /bin/sh, and names in UTF-8.
platform::InterpreterRules HostSystem() { return platform::HostRules(131071); }

CheckOptions On(const platform::InterpreterRules& system, bool autonomic = false) {
    CheckOptions options = With(false, autonomic, false);
    options.system = system;
    return options;
}

TEST_F(InspectTest, EachRecordFindingAtItsLine) {
    struct Case {
        std::string record;
        std::vector<std::string> expected;
        CheckOptions options;
    };
    const std::vector<Case> cases = {
        {"0 000 flag abort_ne 0", {}, {}},
        {"0 000 flag abort_ne", {"keyword-at-end:4"}, {}},
        {"0 000 flag omit_ret_codes 5; not_omit_flags", {"keyword-at-end:4"}, {}},
        {"0 000 flag reboot", {"keyword-lower-case:4"}, {}},
        {"0 000 flag delayed", {"keyword-lower-case:4"}, {}},
        {"0 000 flag noReboot", {"keyword-in-word:4"}, {}},
        {"0 000 flag abort_ne x", {"number-without-digits:4"}, {}},
        {"0 000 flag abort_ne 4294967296", {"number-wraps:4"}, {}},
        {"0 000 flag omit_ret_codes 1,abc, 12x", {"omit-item-not-number:4", "omit-item-not-number:4"}, {}},
        {"0 000 flag omit_ret_codes 4294967296", {"omit-item-out-of-range:4"}, {}},
        {"0 000 flag abort_ne 0 abort_ne 5", {"keyword-repeated:4"}, {}},
        {"0 000 flag StopAgent abort_ne 5", {"keyword-after-agent:4"}, {}},
        {"0 000 flag StopAgentNow", {"agent-in-word:4"}, {}},
        {"0 000 flag StartAgent", {}, {}},
        {"0 000 flag nothing here", {"flag-without-effect:4"}, {}},
        {"0 000 updater.exe", {"record-skipped-by-mode:4", "prefix-in-word:4"}, {}},
        {"0 000 forced.exe", {"prefix-in-word:4"}, {}},
        {"0 000 force setup.exe", {}, {}},
        {"0 000 flagship.exe", {"flag-in-word:4"}, {}},
        {"0 000 copy !{EXTVAR} !{EXTVAR}", {"placeholder-plain:4", "placeholder-repeated:4"}, {}},
        {"0 000 copy !{EXTVAR} x", {}, With(false, true, false)},
        {"0 000 copy !{EXTVAR} !{EXTVAR}", {"placeholder-repeated:4"}, With(false, true, false)},
        {"0 000 NET STOP x", {}, {}},
        {"0 000 NET STOP x", {"skipped-in-preinstallation:4"}, With(false, false, true)},
        {"0 000 net start Quelmar", {}, With(false, false, true)},
        {"0 000 VORQLET.EXE -x", {"skipped-in-preinstallation:4"}, With(false, false, true)},
        {"1 002 done before", {"record-started:4"}, {}},
        {"0 000 update x", {"record-skipped-by-mode:4"}, {}},
        {"0 00", {"record-short:4"}, {}},
        {"0-000 x", {"record-head:4"}, {}},
        {"0 0x0 x", {"record-head:4"}, {}},
        {"; the section ends at [Manager]", {"header-in-text:4"}, {}},
        {"0 000 echo [Manager]", {"header-in-text:4"}, {}},
    };
    // A step behind each record, so that the rules of a flag line apply.
    for (const Case& c : cases) {
        EXPECT_EQ(Found(Job({c.record, "0 000 end"}), c.options), c.expected) << c.record;
    }
}

TEST_F(InspectTest, FindingsOfTheSectionsAndTheText) {
    const std::string runtime = "[Runtime]\r\nFWPATH=" + dir_.string() + "\r\n";
    const std::vector<TextCase> cases = {
        {"no command section", runtime + "[Manager]\r\n", {"section-missing:1"}, {}},
        {"no end marker", runtime + "[Commands]\r\n0 000 x\r\n", {"section-end-missing:1"}, {}},
        {"end before start", runtime + "[Manager]\r\n[Commands]\r\n0 000 x\r\n", {"section-end-first:3"}, {}},
        {"update section missing", Job({"0 000 x"}), {"section-missing:1"}, With(true, false, false)},
        {"update section",
         runtime + "[UpdCommands]\r\n0 000 update x\r\n0 000 force y\r\n[Commands]\r\n0 000 z\r\n[Manager]\r\n",
         {"record-skipped-by-mode:5"},
         With(true, false, false)},
        {"record without line end",
         runtime + "[Commands]\r\n0 000 echo [Manager]",
         {"record-without-line-end:4", "header-in-text:4"},
         {}},
        {"headers with blanks before and text behind them",
         runtime + "  [Commands] the commands\r\n0 000 x\r\n[Manager] the end\r\n",
         {},
         {}},
        {"header in a comment before the real one",
         "; [Commands] comes below\r\n" + runtime + "[Commands]\r\n0 000 x\r\n[Manager]\r\n",
         {"header-in-text:1"},
         {}},
        {"zero byte behind the section", Job({"0 000 x"}) + std::string("\0junk", 5), {"nul-byte:6"}, {}},
        {"no runtime", "[Commands]\r\n0 000 x\r\n[Manager]\r\n", {"runtime-missing:1"}, {}},
        {"runtime of comments only",
         "[Runtime]\r\n# only\r\n# comments",
         {"runtime-missing:1", "section-missing:1"},
         {}},
        {"no FWPATH", "[Runtime]\r\nPATH=x\r\n[Commands]\r\n[Manager]\r\n", {"fwpath-missing:1"}, {}},
        {"FWPATH only in a comment",
         "[Runtime]\r\n# FWPATH=x\r\n\r\n[Commands]\r\n[Manager]\r\n",
         {"fwpath-missing:1"},
         {}},
        {"empty FWPATH", "[Runtime]\r\nFWPATH=\r\n[Commands]\r\n[Manager]\r\n", {"fwpath-empty:2"}, {}},
        {"empty FWPATH, autonomic",
         "[Runtime]\r\nFWPATH=\r\n[Commands]\r\n[Manager]\r\n",
         {},
         With(false, true, false)},
        {"FWPATH with a blank at its end",
         "[Runtime]\r\nFWPATH=" + dir_.string() + " \r\n[Commands]\r\n[Manager]\r\n",
         {"fwpath-blanks-quotes:2", "fwpath-not-here:2"},
         {}},
        {"FWPATH in quotes",
         "[Runtime]\r\nFWPATH=\"" + dir_.string() + "\"\r\n[Commands]\r\n[Manager]\r\n",
         {"fwpath-blanks-quotes:2", "fwpath-not-here:2"},
         {}},
    };
    ExpectFindings(cases);
}

TEST_F(InspectTest, EncodingsTheRunnerCannotRead) {
    const std::string job = Job({"0 000 x"});
    std::string utf16le = "\xFF\xFE";
    std::string utf16be = "\xFE\xFF";
    std::string utf16NoMark;
    for (const char c : job) {
        utf16le += std::string{c, '\0'};
        utf16be += std::string{'\0', c};
        utf16NoMark += std::string{c, '\0'};
    }
    const std::vector<TextCase> cases = {
        // Only the mark is reported: the header behind it still starts its line.
        {"UTF-8 with byte-order mark", "\xEF\xBB\xBF" + job, {"byte-order-mark:1"}, {}},
        {"mark and a header inside a line",
         "\xEF\xBB\xBF; [Commands] below\r\n" + job,
         {"byte-order-mark:1", "header-in-text:1"},
         {}},
        {"UTF-16 little-endian", utf16le, {"utf16:1"}, {}},
        {"UTF-16 big-endian", utf16be, {"utf16:1"}, {}},
        {"UTF-16 without mark", utf16NoMark, {"utf16:1"}, {}},
        // A lone zero byte at the start is no UTF-16.
        {"zero byte first", std::string(1, '\0') + job, {"nul-byte:1", "runtime-missing:1", "section-missing:1"}, {}},
        {"ANSI", job, {}, {}},
    };
    ExpectFindings(cases);
    const CheckReport mark = InspectArgumentFile("\xEF\xBB\xBF" + job, CheckOptions());
    ASSERT_EQ(mark.findings.size(), 1u);
    EXPECT_EQ(mark.findings[0].severity, Severity::Warning);
    EXPECT_NE(mark.findings[0].message.find("reads these three bytes as text"), std::string::npos);
    const CheckReport wide = InspectArgumentFile(utf16le, CheckOptions());
    ASSERT_EQ(wide.findings.size(), 1u);
    EXPECT_EQ(wide.findings[0].severity, Severity::Error);
    EXPECT_NE(wide.findings[0].message.find("Save it as ANSI"), std::string::npos);
}

// Files in which the runner finds no line: an empty one it cannot even map,
// one with carriage returns alone it reads as a single line. Each is named for
// what it is, alone, instead of the headers and lines it seems to lack.
TEST_F(InspectTest, FilesWithoutLinesAreNamedForWhatTheyAre) {
    const std::string job = Job({"0 000 x"});
    std::string bareCarriageReturns;
    for (const char c : job) {
        if (c != '\n') bareCarriageReturns += c;
    }
    const std::vector<TextCase> cases = {
        {"empty", "", {"file-empty:1"}, {}},
        {"empty, autonomic update", "", {"file-empty:1"}, With(true, true, false)},
        {"carriage returns alone", bareCarriageReturns, {"line-ends-cr:1"}, {}},
        {"carriage returns alone, autonomic", bareCarriageReturns, {"line-ends-cr:1"}, With(false, true, false)},
        {"carriage returns alone behind a byte-order mark",
         "\xEF\xBB\xBF" + bareCarriageReturns,
         {"byte-order-mark:1", "line-ends-cr:1"},
         {}},
        // The runner's text ends at the zero byte: the line feed behind it is not read.
        {"the only line feed behind a zero byte",
         bareCarriageReturns + std::string("\0\n", 2),
         {"line-ends-cr:1", "nul-byte:1"},
         {}},
        {"CR LF", job, {}, {}},
        {"line feeds alone", "[Runtime]\nFWPATH=" + dir_.string() + "\n[Commands]\n0 000 x\n[Manager]\n", {}, {}},
        {"one line without any line end", "[Runtime]", {"runtime-missing:1", "section-missing:1"}, {}},
        {"a zero byte alone", std::string(1, '\0'), {"nul-byte:1", "runtime-missing:1", "section-missing:1"}, {}},
    };
    ExpectFindings(cases);
    const CheckReport empty = InspectArgumentFile("", CheckOptions());
    ASSERT_EQ(empty.findings.size(), 1u);
    EXPECT_EQ(empty.findings[0].severity, Severity::Error);
    EXPECT_NE(empty.findings[0].message.find("the file is empty"), std::string::npos);
    const CheckReport oneLine = InspectArgumentFile(bareCarriageReturns, CheckOptions());
    ASSERT_EQ(oneLine.findings.size(), 1u);
    EXPECT_EQ(oneLine.findings[0].severity, Severity::Error);
    EXPECT_EQ(oneLine.findings[0].column, 10u);  // the first carriage return, behind "[Runtime]"
    EXPECT_NE(oneLine.findings[0].message.find("reads the whole file as one line"), std::string::npos);
}

// An omit item above 4294967295 ends the run only when an evaluation reads
// its list: an error where an evaluated step follows while the list is in
// force, a warning where a later list replaces it first or nothing follows.
TEST_F(InspectTest, OmitItemOutOfRangeIsAnErrorOnlyWhereAStepReadsIt) {
    const std::string bad = "0 000 flag omit_ret_codes 4294967296";  // line 4
    struct Case {
        std::vector<std::string> records;
        Severity severity;
        const char* why;
        CheckOptions options;
    };
    const std::vector<Case> cases = {
        {{bad, "0 000 x"}, Severity::Error, "when the step on line 5 is evaluated", {}},
        {{bad, "0 000 flag abort_ne 0", "0 000 x"}, Severity::Error, "the step on line 6", {}},
        {{bad, "0 000 update x"}, Severity::Error, "the step on line 5", {}},
        {{bad, "0 000 NET STOP x"}, Severity::Error, "the step on line 5", With(false, false, true)},
        // Flag texts that are not applied keep the list in force.
        {{bad, "0 000 update flag omit_ret_codes 5", "0 000 x"}, Severity::Error, "the step on line 6", {}},
        {{bad, "0 000 flag StopAgent omit_ret_codes 5", "0 000 x"}, Severity::Error, "the step on line 6", {}},
        {{bad}, Severity::Warning, "harmless here: no step is evaluated behind it", {}},
        {{bad, "1 000 x", "0 000 flag abort_ne 0"}, Severity::Warning, "no step is evaluated", {}},
        {{bad, "0 000 flag omit_ret_codes 5", "0 000 x"},
         Severity::Warning,
         "harmless here: the omit_ret_codes on line 5 replaces its list",
         {}},
        {{bad, "; x", "0 000 flag abort_ne 1 omit_ret_codes 5; Delayed", "0 000 x"},
         Severity::Warning,
         "on line 6 replaces",
         {}},
        // In update mode the walk ends at [Commands]: its steps read no list.
        {{bad}, Severity::Warning, "no step is evaluated", With(true, false, false)},
    };
    for (const Case& c : cases) {
        std::string text = Job(c.records);
        if (c.options.update) {
            text = "[Runtime]\r\nFWPATH=" + dir_.string() + "\r\n[UpdCommands]\r\n" + c.records[0] +
                   "\r\n[Commands]\r\n0 000 x\r\n";
        }
        std::vector<const Finding*> outOfRange;
        const CheckReport report = InspectArgumentFile(text, c.options);
        for (const Finding& finding : report.findings) {
            if (finding.name == "omit-item-out-of-range") outOfRange.push_back(&finding);
        }
        ASSERT_EQ(outOfRange.size(), 1u) << c.records.back();
        EXPECT_EQ(outOfRange[0]->line, 4u);
        EXPECT_EQ(outOfRange[0]->severity, c.severity) << c.records.back() << ": " << outOfRange[0]->message;
        EXPECT_NE(outOfRange[0]->message.find(c.why), std::string::npos) << outOfRange[0]->message;
    }

    // Each list is settled by what follows it: the first list is replaced,
    // the second is read by the step behind it.
    const CheckReport both =
        InspectArgumentFile(Job({bad, "0 000 flag omit_ret_codes 1, 99999999999", "0 000 x"}), CheckOptions());
    ASSERT_EQ(both.findings.size(), 2u);
    EXPECT_EQ(both.findings[0].severity, Severity::Warning);
    EXPECT_EQ(both.findings[1].line, 5u);
    EXPECT_EQ(both.findings[1].severity, Severity::Error);
}

// cmd /c removes the first and the last double quote of a line that begins
// with one, unless it holds exactly two with none of &<>()@^| between them.
TEST_F(InspectTest, QuotesTheInterpreterStrips) {
    struct Case {
        std::string record;
        bool stripped;
        const char* runs;
    };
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
            if (finding.name == "quotes-stripped") found.push_back(&finding);
        }
        ASSERT_EQ(found.size(), c.stripped ? 1u : 0u) << c.record;
        if (!c.stripped) continue;
        EXPECT_EQ(found[0]->severity, Severity::Warning);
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
        std::size_t column;  // 0: no finding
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
    const CheckReport report = InspectArgumentFile(Job({"0 000 call  start x"}), On(WindowsSystem()));
    ASSERT_EQ(report.findings.size(), 1u);
    EXPECT_EQ(report.findings[0].column, 13u);
}

// The rules of a flag line apply to the steps behind it: with none in the
// section, they apply to no code, on either system. Said at the section's end
// marker, where it is settled.
TEST_F(InspectTest, FlagLineWithoutAStepBehindIt) {
    struct Case {
        const char* label;
        std::vector<std::string> records;  // from line 4 on; [Manager] behind them
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"the last record", {"0 000 x", "0 000 flag Reboot"}, {"rules-without-step:6"}},
        {"only flag lines behind",
         {"0 000 x", "0 000 flag abort_ne 0", "0 000 flag StopAgent", "0 000 flag Delayed"},
         {"rules-without-step:8", "rules-without-step:8"}},
        {"started records and comments behind",
         {"0 000 flag abort_ne 0", "; x", "1 000 y"},
         {"record-started:6", "rules-without-step:7"}},
        {"a step behind", {"0 000 flag abort_ne 0", "0 000 x"}, {}},
        {"a skipped step behind", {"0 000 flag abort_ne 0", "0 000 update x"}, {"record-skipped-by-mode:5"}},
        {"an agent command", {"0 000 x", "0 000 flag StopAgent"}, {}},
        {"a flag line not applied", {"0 000 x", "0 000 update flag Reboot"}, {"record-skipped-by-mode:5"}},
    };
    for (const Case& c : cases) {
        for (const auto& system : {WindowsSystem(), HostSystem()}) {
            EXPECT_EQ(Found(Job(c.records), On(system)), c.expected) << c.label;
        }
    }
    const CheckReport report = InspectArgumentFile(Job({"0 000 x", "0 000 flag Reboot"}), CheckOptions());
    ASSERT_EQ(report.findings.size(), 1u);
    EXPECT_EQ(report.findings[0].column, 1u);
    EXPECT_EQ(report.findings[0].message,
              "the flag line on line 5 has no step whose code is evaluated behind it in the section (only flag lines, "
              "started records or none follow): its rules (restart now after every command) never apply, and the run "
              "ends as if it were not there. Put it in front of the steps it is meant for");
    // In update mode the section ends at [Commands].
    const std::string update =
        "[Runtime]\r\nFWPATH=" + dir_.string() + "\r\n[UpdCommands]\r\n0 000 flag Delayed\r\n[Commands]\r\n0 000 x\r\n";
    EXPECT_EQ(Found(update, With(true, false, false)), std::vector<std::string>{"rules-without-step:5"});
}

TEST_F(InspectTest, CommandLongerThanTheInterpreterTakes) {
    const std::string longest(platform::kCmdLineLimit, 'x');
    struct Case {
        const char* label;
        std::string record;
        std::vector<std::string> expected;
        CheckOptions options;
    };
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
        EXPECT_EQ(Found(Job({c.record}), c.options), c.expected) << c.label;
    }
    const CheckReport report = InspectArgumentFile(Job({"0 000 " + longest + "xy"}), On(WindowsSystem()));
    ASSERT_EQ(report.findings.size(), 1u);
    EXPECT_EQ(report.findings[0].severity, Severity::Error);
    EXPECT_EQ(report.findings[0].message,
              "the command is 8193 characters long: the interpreter takes at most 8191, so nothing of it runs");
}

// UTF-8 where the runner reads 8-bit text in the ANSI code page; the same
// name in the code page (e acute as the one byte E9) is what it reads.
TEST_F(InspectTest, Utf8TextWhereTheRunnerReadsAnsi) {
    const std::string runtime = "[Runtime]\r\nFWPATH=";
    const std::string commands = "\r\n[Commands]\r\n0 000 x\r\n[Manager]\r\n";
    const std::vector<TextCase> cases = {
        {"FWPATH in UTF-8",
         runtime + "C:\\upd\\caf\xC3\xA9" + commands,
         {"fwpath-not-here:2", "utf8-text:2"},
         On(WindowsSystem())},
        {"FWPATH in Windows-1252", runtime + "C:\\upd\\caf\xE9" + commands, {"fwpath-not-here:2"}, On(WindowsSystem())},
        {"FWPATH in UTF-8 on a system of UTF-8 names",
         runtime + "C:\\upd\\caf\xC3\xA9" + commands,
         {"fwpath-not-here:2"},
         On(HostSystem())},
        {"FWPATH unused in the autonomic style",
         runtime + "C:\\upd\\caf\xC3\xA9" + commands,
         {},
         On(WindowsSystem(), true)},
        {"a command in UTF-8", Job({"0 000 copy caf\xC3\xA9.txt x"}), {"utf8-text:4"}, On(WindowsSystem())},
        {"a flag text in UTF-8", Job({"0 000 flag CopyAgent caf\xC3\xA9.exe"}), {"utf8-text:4"}, On(WindowsSystem())},
        {"a command in Windows-1252", Job({"0 000 copy caf\xE9.txt x"}), {}, On(WindowsSystem())},
        {"a started record", Job({"1 000 copy caf\xC3\xA9.txt x"}), {"record-started:4"}, On(WindowsSystem())},
        {"a comment", Job({"; caf\xC3\xA9"}), {}, On(WindowsSystem())},
    };
    ExpectFindings(cases);
    const CheckReport report =
        InspectArgumentFile(Job({"0 000 copy caf\xC3\xA9.txt \xE2\x82\xAC"}), On(WindowsSystem()));
    ASSERT_EQ(report.findings.size(), 1u);
    EXPECT_EQ(report.findings[0].column, 15u);
    EXPECT_NE(report.findings[0].message.find("the record holds the bytes C3 A9, the UTF-8 form of U+00E9"),
              std::string::npos)
        << report.findings[0].message;
}

// A flag line is a record: the run that follows a restart does not apply it
// again. The first step behind a record that can restart is warned about,
// unless the flag line stands again between them.
TEST_F(InspectTest, RulesLostAfterARestart) {
    const std::string rules = "0 000 flag delayed_eq 3010 reboot_eq 1641 abort_ne 0 omit_ret_codes 3010,1641";
    struct Case {
        const char* label;
        std::vector<std::string> records;  // from line 4 on
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"the next installer loses the rules", {rules, "0 000 a.exe", "0 000 b.exe"}, {"rules-lost-after-restart:6"}},
        {"the flag line repeated", {rules, "0 000 a.exe", rules, "0 000 b.exe"}, {}},
        {"only some rules repeated",
         {rules, "0 000 a.exe", "0 000 flag abort_ne 0", "0 000 b.exe"},
         {"rules-lost-after-restart:7"}},
        {"a comment and a started record between",
         {rules, "0 000 a.exe", "; x", "1 000 y", "0 000 b.exe"},
         {"record-started:7", "rules-lost-after-restart:8"}},
        {"no restart rule", {"0 000 flag abort_ne 0", "0 000 a.exe", "0 000 b.exe"}, {}},
        {"a restart on no code", {"0 000 flag reboot_lt 0 abort_ne 0", "0 000 a.exe", "0 000 b.exe"}, {}},
        {"the last step", {rules, "0 000 a.exe"}, {}},
        // A skipped command's code is 0: it restarts only where 0 does.
        {"skipped, no restart on 0", {rules, "0 000 update a.exe", "0 000 b.exe"}, {"record-skipped-by-mode:5"}},
        {"skipped, a restart on 0",
         {"0 000 flag reboot_eq 0 abort_ne 0", "0 000 update a.exe", "0 000 b.exe"},
         {"record-skipped-by-mode:5", "rules-lost-after-restart:6"}},
        // echo and rem return 0, which no lost rule here acts on; the step
        // behind them is warned instead.
        {"an echo before the flag line", {rules, "0 000 a.exe", "0 000 echo Step 2", rules, "0 000 b.exe"}, {}},
        {"a rem and an echo, no flag line",
         {rules, "0 000 a.exe", "0 000 rem next", "0 000 ECHO x", "0 000 b.exe"},
         {"rules-lost-after-restart:8"}},
        {"an echo into a file", {rules, "0 000 a.exe", "0 000 echo x > log.txt"}, {"rules-lost-after-restart:6"}},
        {"an echo and a second command",
         {rules, "0 000 a.exe", "0 000 echo x & b.exe"},
         {"rules-lost-after-restart:6"}},
        {"a lost rule that acts on 0",
         {"0 000 flag reboot_eq 1641 Delayed", "0 000 a.exe", "0 000 echo x"},
         {"rules-lost-after-restart:6"}},
        // Every step restarts: each step behind one is the first of a run.
        {"a restart after every command",
         {"0 000 flag Reboot", "0 000 a.exe", "0 000 b.exe", "0 000 c.exe"},
         {"rules-lost-after-restart:6", "rules-lost-after-restart:7"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Found(Job(c.records), On(WindowsSystem())), c.expected) << c.label;
    }
    // rem is no command of /bin/sh: its code is not 0.
    EXPECT_EQ(Found(Job({rules, "0 000 a.exe", "0 000 rem x"}), On(HostSystem())),
              std::vector<std::string>{"rules-lost-after-restart:6"});
    EXPECT_EQ(Found(Job({rules, "0 000 a.exe", "0 000 echo x", rules, "0 000 b.exe"}), On(HostSystem())),
              std::vector<std::string>{});

    // A check behind a plain abort rule loses only the restart rules, and says so.
    const CheckReport check = InspectArgumentFile(
        Job({rules, "0 000 a.exe", "0 000 flag abort_ne 0", "0 000 reg query HKLM\\x"}), CheckOptions());
    ASSERT_EQ(check.findings.size(), 1u);
    EXPECT_NE(check.findings[0].message.find(
                  "(restart now when the code is 1641; note a delayed restart when the code is 3010; codes 3010, 1641 "
                  "are ignored; the restart rules among them: restart now when the code is 1641; note a delayed "
                  "restart when the code is 3010)"),
              std::string::npos)
        << check.findings[0].message;

    const CheckReport report = InspectArgumentFile(Job({rules, "0 000 flag abort_eq 5", "0 000 a.exe",
                                                        "0 000 flag abort_ne 0", "0 000 b.exe", rules, "0 000 c.exe"}),
                                                   CheckOptions());
    // Line 8 keeps abort_ne 0 of line 7; line 10 has all of line 9, but not
    // abort_eq 5 of line 5.
    ASSERT_EQ(report.findings.size(), 2u);
    EXPECT_EQ(report.findings[0].line, 8u);
    EXPECT_EQ(report.findings[0].message,
              "if the machine restarts at line 6, this record runs in the next run without the rules of the flag "
              "lines on lines 4, 5 (abort when the code is 5; restart now when the code is 1641; note a delayed "
              "restart when the code is 3010; codes 3010, 1641 are ignored; the restart rules among them: restart "
              "now when the code is 1641; note a delayed restart when the code is 3010): a flag line is a record and "
              "does not run again. Repeat the flag lines behind line 6");
    EXPECT_EQ(report.findings[1].line, 10u);
    EXPECT_NE(report.findings[1].message.find("at line 8, this record runs in the next run without the rules of the "
                                              "flag line on line 5 (abort when the code is 5; no restart rule among "
                                              "them)"),
              std::string::npos)
        << report.findings[1].message;
    // The plan shows the rules of the run after the restart where they differ.
    struct Expected {
        std::size_t line;
        std::size_t restartLine;
        const char* rulesAfterRestart;
    };
    const std::vector<Expected> expected = {
        {4, 0, ""},
        {5, 0, ""},
        {6, 0, ""},
        {7, 0, ""},
        {8, 6, "abort when the code is not 0"},
        {9, 0, ""},
        {10, 8,
         "abort when the code is not 0; restart now when the code is 1641; note a delayed restart when the code is "
         "3010; codes 3010, 1641 are ignored"},
    };
    ASSERT_EQ(report.plan.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(report.plan[i].line, expected[i].line);
        EXPECT_EQ(report.plan[i].restartLine, expected[i].restartLine) << expected[i].line;
        EXPECT_EQ(report.plan[i].rulesAfterRestart, expected[i].rulesAfterRestart) << expected[i].line;
    }
}

TEST_F(InspectTest, StagingDirectoryHoldsAtMostFiftyFiles) {
    MakeFiles(50);
    EXPECT_EQ(Found(Job({})), std::vector<std::string>{});
    MakeFiles(51);
    EXPECT_EQ(Found(Job({})), std::vector<std::string>{"fwpath-too-many-files:2"});
    // The autonomic style stages nothing from FWPATH.
    EXPECT_EQ(Found(Job({}), With(false, true, false)), std::vector<std::string>{});
}

// A run started with the FWPATH directory as its directory word creates its
// log there before it lists: with 50 files, the log is the 51st.
TEST_F(InspectTest, TheRunsOwnLogCountsAmongTheFilesOfItsDirectory) {
    MakeFiles(50);
    CheckOptions here;
    here.file = PathOf("gf.arg");
    EXPECT_EQ(Found(Job({}), here), std::vector<std::string>{"fwpath-too-many-files:2"});
    CheckOptions elsewhere;
    elsewhere.file = PathOf("job/gf.arg");
    fs::create_directories(dir_ / "job");
    EXPECT_EQ(Found(Job({}), elsewhere), std::vector<std::string>{});
    // A log that stands there already is listed as one of the 50.
    fs::remove(dir_ / "f0");
    WriteFile("Ostmerrow.log", "older runs\n");
    EXPECT_EQ(Found(Job({}), here), std::vector<std::string>{});
}

TEST_F(InspectTest, FindingColumnsPointAtTheWord) {
    const CheckReport report = InspectArgumentFile(Job({"0 000 flag abort_eq 1 abort_ne", "0 000 x"}), CheckOptions());
    ASSERT_EQ(report.findings.size(), 1u);
    EXPECT_EQ(report.findings[0].column, 23u);
    EXPECT_EQ(report.findings[0].severity, Severity::Warning);
    EXPECT_EQ(report.findings[0].message, "'abort_ne' is the last word of the flag text and defines no rule");

    // The placeholder, replaced by nothing, does not shift the columns behind it.
    const CheckReport shifted = InspectArgumentFile(Job({"0 000 flag !{EXTVAR}abort_ne"}), CheckOptions());
    ASSERT_EQ(shifted.findings.size(), 2u);
    EXPECT_EQ(shifted.findings[0].name, "placeholder-plain");
    EXPECT_EQ(shifted.findings[0].column, 12u);
    EXPECT_EQ(shifted.findings[1].name, "keyword-at-end");
    EXPECT_EQ(shifted.findings[1].column, 21u);
}

TEST_F(InspectTest, PlanFollowsTheRulesAsFlagCommandsChangeThem) {
    const std::string text = Job({
        "1 000 done before",                     // line 4
        "0 000 first",                           // 5
        "0 000 flag abort_ne 0 reboot_eq 3010",  // 6
        "0 000 force second !{EXTVAR}",          // 7
        "; a comment",                           // 8
        "0 000 update third",                    // 9
        "0 000 flag omit_ret_codes 1, 5",        // 10
        "0 000 NET STOP x",                      // 11
        "0 000 force flag abort_ne 9",           // 12
    });
    CheckOptions options = With(false, false, true);
    const CheckReport report = InspectArgumentFile(text, options);
    struct Expected {
        std::size_t line;
        PlanAction action;
        const char* command;
        const char* rules;
    };
    const std::vector<Expected> expected = {
        {4, PlanAction::Started, "done before", ""},
        {5, PlanAction::Run, "first", "no rules: every code goes on"},
        {6, PlanAction::Flag, "abort_ne 0 reboot_eq 3010", ""},
        {7, PlanAction::Run, "second ", "abort when the code is not 0; restart now when the code is 3010"},
        {9, PlanAction::SkipByMode, "third", "abort when the code is not 0; restart now when the code is 3010"},
        {10, PlanAction::Flag, "omit_ret_codes 1, 5", ""},
        {11, PlanAction::SkipPreinstall, "NET STOP x",
         "abort when the code is not 0; restart now when the code is 3010; codes 1, 5 are ignored"},
        {12, PlanAction::Flag, "abort_ne 9", ""},
    };
    ASSERT_EQ(report.plan.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(report.plan[i].line, expected[i].line) << i;
        EXPECT_EQ(report.plan[i].action, expected[i].action) << i;
        EXPECT_EQ(report.plan[i].command, expected[i].command) << i;
        EXPECT_EQ(report.plan[i].rules, expected[i].rules) << i;
    }

    // In update mode the force-prefixed lines are skipped and the update line runs.
    options = With(true, false, false);
    const std::string update = "[Runtime]\r\nFWPATH=" + dir_.string() +
                               "\r\n[UpdCommands]\r\n0 000 force flag abort_ne 0\r\n0 000 update u\r\n[Commands]\r\n";
    const CheckReport updateReport = InspectArgumentFile(update, options);
    ASSERT_EQ(updateReport.plan.size(), 2u);
    EXPECT_EQ(updateReport.plan[0].action, PlanAction::SkipByMode);
    EXPECT_EQ(updateReport.plan[0].rules, "");
    EXPECT_EQ(updateReport.plan[1].action, PlanAction::Run);
    EXPECT_EQ(updateReport.plan[1].rules, "no rules: every code goes on");
}

}  // namespace
