/*
 * Drives both report writers with hand-made runs and checks the exact bytes they produce. Written
 * stands in for the simulation: it makes the calls in the order the writers need, cuts log and
 * console into pieces of a chosen size, and reads the result back from a temporary file. Other
 * tests call VisitChangedLines and ExitCodeMeaning without a writer. The cases centre on control
 * bytes, on pieces that split a line end, and on the JSON punctuation between runs.
 */
#include "simulate/simulate_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace {

std::vector<char> Bytes(const std::string& text) { return std::vector<char>(text.begin(), text.end()); }

// A run as a writer takes it: how it ended, its log and its console.
struct WrittenRun {
    SimulatedRunReport run;
    std::string log;
    std::string console;
};

// The report a writer gives for the runs and the end, each run's log and
// console handed over in pieces of `pieceSize` bytes.
template <typename Writer>
std::string Written(const std::vector<WrittenRun>& runs, const std::vector<char>* journal, bool stoppedByLimit = false,
                    std::size_t pieceSize = 4096) {
    std::FILE* file = std::tmpfile();
    // Without a temporary file the report is empty, and a test that looks for text in it fails
    // instead of using a null stream.
    if (file == nullptr) return std::string();
    Writer writer(file);
    // Cuts the text as a stream might: with a size of 2, "a\r\nb" arrives as "a\r" and "\nb". The
    // last piece may be shorter, an empty text makes no call, and the size must be at least 1 or
    // the loop would not move on.
    const auto inPieces = [pieceSize](const std::string& text, auto put) {
        for (std::size_t at = 0; at < text.size(); at += pieceSize) {
            put(text.data() + at, std::min(pieceSize, text.size() - at));
        }
    };
    for (const WrittenRun& written : runs) {
        writer.BeginRun(written.run.words);
        inPieces(written.log, [&writer](const char* bytes, std::size_t size) { writer.Log(bytes, size); });
        writer.EndLog();
        inPieces(written.console, [&writer](const char* bytes, std::size_t size) { writer.Console(bytes, size); });
        writer.EndRun(written.run);
    }
    writer.End(journal, stoppedByLimit);
    // Going back to the start is also what permits reading from a stream that was just written to.
    std::rewind(file);
    std::string text;
    char chunk[4096];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
    std::fclose(file);
    return text;
}

std::vector<JournalChange> ChangedLines(const std::string& before, const std::string& after) {
    std::vector<JournalChange> changes;
    VisitChangedLines(Bytes(before), Bytes(after), [&](const JournalChange& change) { changes.push_back(change); });
    return changes;
}

TEST(SimulationReport, ChangedLinesNameEachLineThatDiffersWithoutItsLineEnd) {
    const auto changes =
        ChangedLines("[Commands]\r\n0 000 a\r\n0 000 b\r\n0 000 c", "[Commands]\r\n1 000 a\r\n0 000 b\r\n1 301 c");
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].line, 2u);
    EXPECT_EQ(changes[0].before, "0 000 a");
    EXPECT_EQ(changes[0].after, "1 000 a");
    EXPECT_EQ(changes[1].line, 4u);
    EXPECT_EQ(changes[1].after, "1 301 c");
    EXPECT_TRUE(ChangedLines("a\n", "a\n").empty());
}

TEST(SimulationReport, ExitCodesAreNamedByStyle) {
    // The delayed restart is one bit of 0x100002: it is taken out, 2 is looked up, and the suffix
    // is added. In the autonomic style below, 2 has another meaning.
    EXPECT_EQ(ExitCodeMeaning(0x100002, false, false), "aborted by a rule, a delayed restart pending");
    EXPECT_EQ(ExitCodeMeaning(2, true, false), "a restart rule fired");
    EXPECT_EQ(ExitCodeMeaning(0x22030003, true, false), "the job could not be run (see the log)");
    EXPECT_EQ(ExitCodeMeaning(3, false, false), "an exit code the runner does not give");
    EXPECT_EQ(ExitCodeMeaning(1, true, false), "delayed restart pending");
    // With the last argument set the style no longer matters, and the ordinary meaning of 1,
    // checked just above, must not appear.
    EXPECT_EQ(ExitCodeMeaning(1, true, true), "the runner ended at once (an omit item out of range)");
    EXPECT_EQ(ExitCodeMeaning(1, false, true), "the runner ended at once (an omit item out of range)");
}

// A carriage return or an escape sequence in a record, a word or the log
// would move the cursor and could hide what stands before it on a terminal:
// the text report shows every control byte as \xHH, a line end as a line end.
TEST(SimulationReport, TheTextReportShowsControlBytesEscaped) {
    WrittenRun written;
    SimulatedRunReport& run = written.run;
    run.words = {"ostmerrow", "/job\x1B[2K", "/job/gf.arg"};
    written.log = "exec command <harmless\rrm -rf x>\r\n . . . returned 0\n";
    written.console = "\x1B]0;title\x07\n";
    run.journalName = "/job/gf.arg";
    const std::vector<char> before = Bytes("[Commands]\r\n\r\n\r\n0 000 harmless\rrm -rf x\r\n");
    const std::vector<char> after = Bytes("[Commands]\r\n\r\n\r\n1 000 harmless\rrm -rf x\r\n");
    run.journalBefore = before;
    // The report holds only a pointer to the later journal, so `after` has to live until the
    // writer is done.
    run.journalAfter = &after;
    const std::string text = Written<SimulationText>({written}, &after);
    for (const char c : text) {
        // Without the cast a byte from 0x80 on could be negative where char is signed, and would
        // then pass for a control byte.
        const auto byte = static_cast<unsigned char>(c);
        EXPECT_FALSE((byte < 0x20 && c != '\n') || byte == 0x7F) << static_cast<int>(byte) << "\n" << text;
    }
    EXPECT_NE(text.find("== run 1: ostmerrow /job\\x1B[2K /job/gf.arg\n"), std::string::npos) << text;
    // Both fates of a carriage return show here: the one inside the line is escaped, the one
    // before the newline is gone.
    EXPECT_NE(text.find("exec command <harmless\\x0Drm -rf x>\n . . . returned 0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\\x1B]0;title\\x07\n"), std::string::npos) << text;
    EXPECT_NE(text.find("/job/gf.arg:4: 0 000 harmless\\x0Drm -rf x -> 1 000 harmless\\x0Drm -rf x\n"),
              std::string::npos)
        << text;
}

TEST(SimulationReport, TheJsonDocumentCarriesEveryRunAndEscapesItsBytes) {
    WrittenRun written;
    SimulatedRunReport& run = written.run;
    run.words = {"ostmerrow", "/job", "/job/gf.arg"};
    written.log = "exec command <a>\r\n";
    written.console = "\xE4";
    const std::vector<char> before = Bytes("x\n\n\n\n\n\n0 000 a\n");
    const std::vector<char> after = Bytes("x\n\n\n\n\n\n1 301 a\n");
    run.journalBefore = before;
    run.journalAfter = &after;
    // The top bit is set, so the expected 2147483653 shows that the code is printed without a
    // sign.
    run.exitCode = 0x80000005u;
    run.restart = MachineRestart::Now;
    // This journal differs from `after` on purpose: the closing "journal" member must come from
    // the argument of End, and its quote must be escaped.
    const std::vector<char> journal = Bytes("1 301 a\"");
    EXPECT_EQ(Written<SimulationJson>({written}, &journal, true),
              "{\"runs\":[{\"words\":[\"ostmerrow\",\"/job\",\"/job/gf.arg\"],"
              "\"log\":\"exec command <a>\\u000D\\u000A\",\"console\":\"\\u00E4\","
              "\"journal\":[{\"line\":7,\"before\":\"0 000 a\",\"after\":\"1 301 a\"}],"
              "\"exitCode\":2147483653,\"restart\":\"now\"}],\"journal\":\"1 301 a\\\"\","
              "\"stoppedByLimit\":true}\n");
    run.restart = MachineRestart::Pending;
    const std::string json = Written<SimulationJson>({written, written}, nullptr);
    // The searched text spans the end of one run and the start of the next, and so checks the
    // comma between them.
    EXPECT_NE(json.find("\"restart\":\"pending\"},{\"words\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"journal\":null,\"stoppedByLimit\":false}"), std::string::npos) << json;
    EXPECT_EQ(Written<SimulationJson>({}, nullptr), "{\"runs\":[],\"journal\":null,\"stoppedByLimit\":false}\n");
}

// A line whose code --code or --not-found gave is named with that code and
// its meaning; the log stays as the runner wrote it.
TEST(SimulationReport, TheReportNamesTheCodeALineWasGiven) {
    WrittenRun written;
    SimulatedRunReport& run = written.run;
    run.words = {"ostmerrow", "/job", "/job/gf.arg"};
    written.log = "exec command <setup.exe>\n . . . returned 3010\n";
    const std::vector<char> before = Bytes("x\n0 000 setup.exe\n0 000 other.exe\n");
    const std::vector<char> after = Bytes("x\n1 301 setup.exe\n1 000 other.exe\n");
    run.journalName = "/job/gf.arg";
    run.journalBefore = before;
    run.journalAfter = &after;
    run.givenCodes = {{2, 3010}};
    const std::string text = Written<SimulationText>({written}, &after);
    EXPECT_NE(text.find("/job/gf.arg:2: 0 000 setup.exe -> 1 301 setup.exe (given 3010: installed; a restart is "
                        "needed to finish)\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("/job/gf.arg:3: 0 000 other.exe -> 1 000 other.exe\n"), std::string::npos) << text;
    EXPECT_NE(text.find(written.log), std::string::npos) << text;
    const std::string json = Written<SimulationJson>({written}, &after);
    EXPECT_NE(json.find("\"after\":\"1 301 setup.exe\",\"given\":3010,\"givenName\":\"installed; a restart is "
                        "needed to finish\"}"),
              std::string::npos)
        << json;
}

// The log and the console reach the writer in whatever pieces the run's
// streams hand on: the report is the same as for the whole text, a carriage
// return at the end of one piece and a line end at the start of the next
// included.
TEST(SimulationReport, ALogInPiecesIsShownAsTheWholeLog) {
    // The cases put a carriage return before a newline, at the very end, alone, doubled and inside
    // a line. In "a\r\r\nb\rc\n" the first return is escaped, the second belongs to the line end,
    // and the third is escaped.
    const struct {
        const char* log;
        const char* shown;
    } cases[] = {
        {"", "(none)\n"},
        {"a\r\nb", "a\nb\n"},
        {"a\r", "a\n"},
        {"\r", "\n"},
        {"a\n\r", "a\n\n"},
        {"a\r\r\nb\rc\n", "a\\x0D\nb\\x0Dc\n"},
        {"\x1B[2K\n\n", "\\x1B[2K\n\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.log);
        WrittenRun written;
        written.log = c.log;
        // The empty console behind the log checks that nothing remembered from the log reaches the
        // next block: it must read "(none)" whatever the log ended with.
        const std::string expected = std::string("== run 1:\n-- log\n") + c.shown + "-- console\n(none)\n";
        for (const std::size_t pieceSize : {std::size_t{1}, std::size_t{2}, std::size_t{4096}}) {
            // Searching backwards from position 0 can match only there, so this asks whether the
            // report begins with the expected text.
            EXPECT_EQ(Written<SimulationText>({written}, nullptr, false, pieceSize).rfind(expected, 0), 0u)
                << pieceSize;
        }
    }
}

TEST(SimulationReport, TheTextSaysWhereTheRunsLimitStoppedAJobThatGoesOn) {
    WrittenRun run;
    run.run.restart = MachineRestart::Now;
    // One run also covers the singular, "1 run" and not "1 runs".
    EXPECT_NE(Written<SimulationText>({run}, nullptr, true)
                  .find("== stopped after 1 run (--runs): the machine restarts and the job goes on\n"),
              std::string::npos);
    EXPECT_EQ(Written<SimulationText>({run}, nullptr, false).find("== stopped"), std::string::npos);
}

}  // namespace
