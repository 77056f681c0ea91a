/*
 * Hands whole argument files, built in memory as strings, to the checker and compares the findings
 * that come back with the expected ones, written as name and line. The tables pair a text and its
 * options with such a list and go through ExpectFindings; where severity, column or wording
 * matters, a test calls InspectArgumentFile and reads the report itself. The FWPATH line usually
 * names the fixture's own directory, which exists, so the directory check stays quiet unless a
 * case aims at it. The tests on the number of files change what that directory holds between
 * calls, so the order of their steps matters.
 */
#include "check/inspect_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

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
    // Without a mark, only the zero in every second byte is left to tell this text from 8-bit
    // text.
    std::string utf16NoMark;
    for (const char c : job) {
        // The braces make a string of the two listed bytes; in parentheses the same arguments
        // would mean a count and a fill character. The zero goes behind the character for
        // little-endian and in front of it for big-endian.
        utf16le += std::string{c, '\0'};
        utf16be += std::string{'\0', c};
        utf16NoMark += std::string{c, '\0'};
    }
    // A zero byte in front of everything ends the text before its first header, so both sections
    // count as missing beside nul-byte. The UTF-16 texts are full of zero bytes too, yet must give
    // the one finding utf16 and none of these.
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
    // ASSERT stops the test when the count is off; EXPECT would go on and index a finding that may
    // not exist.
    ASSERT_EQ(mark.findings.size(), 1u);
    EXPECT_EQ(mark.findings[0].severity, Severity::Warning);
    EXPECT_NE(mark.findings[0].message.find("reads these three bytes as text"), std::string::npos);
    const CheckReport wide = InspectArgumentFile(utf16le, CheckOptions());
    ASSERT_EQ(wide.findings.size(), 1u);
    // UTF-16 is an error, while the byte-order mark above is only a warning: behind the mark the
    // headers and records are still read.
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
        // Only the line feeds go; the carriage returns stay, so the text keeps its visible line
        // ends but has none that the runner counts.
        if (c != '\n') bareCarriageReturns += c;
    }
    // The autonomic and update rows show that these findings do not depend on the options.
    // "[Runtime]" alone also has no line feed, but no carriage return either, so it is judged by
    // the headers it lacks and not as line-ends-cr.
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
    // "0 000 " takes 6 bytes, "copy " 5 and "caf" 3, so C3 is byte 15 of its line. The euro sign
    // behind it is UTF-8 too, but the record gets one finding, for the first such character.
    EXPECT_EQ(report.findings[0].column, 15u);
    EXPECT_NE(report.findings[0].message.find("the record holds the bytes C3 A9, the UTF-8 form of U+00E9"),
              std::string::npos)
        << report.findings[0].message;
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
    // The path of the argument file tells the checker which directory the run starts in. The calls
    // without it, in the test above, add no log to the count, so 50 files pass there.
    here.file = PathOf("gf.arg");
    EXPECT_EQ(Found(Job({}), here), std::vector<std::string>{"fwpath-too-many-files:2"});
    CheckOptions elsewhere;
    elsewhere.file = PathOf("job/gf.arg");
    // The new subdirectory lies in the FWPATH directory itself, yet the 50 files still pass:
    // directories are not counted.
    fs::create_directories(dir_ / "job");
    EXPECT_EQ(Found(Job({}), elsewhere), std::vector<std::string>{});
    // A log that stands there already is listed as one of the 50.
    fs::remove(dir_ / "f0");
    // Removing f0 leaves 49 files and the log makes 50. Were the log counted once as a listed file
    // and again as the one the run creates, the sum would be 51 and this would fail.
    WriteFile("Ostmerrow.log", "older runs\n");
    EXPECT_EQ(Found(Job({}), here), std::vector<std::string>{});
}

}  // namespace
