#include "simulate/simulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "scratch_directory.h"
#include "simulate/simulate_report.h"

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
    if (file == nullptr) return std::string();
    Writer writer(file);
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

TEST(Simulation, ChangedLinesNameEachLineThatDiffersWithoutItsLineEnd) {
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

TEST(Simulation, ExitCodesAreNamedByStyle) {
    EXPECT_EQ(ExitCodeMeaning(0x100002, false, false), "aborted by a rule, a delayed restart pending");
    EXPECT_EQ(ExitCodeMeaning(2, true, false), "a restart rule fired");
    EXPECT_EQ(ExitCodeMeaning(0x22030003, true, false), "the job could not be run (see the log)");
    EXPECT_EQ(ExitCodeMeaning(3, false, false), "an exit code the runner does not give");
    EXPECT_EQ(ExitCodeMeaning(1, true, false), "delayed restart pending");
    EXPECT_EQ(ExitCodeMeaning(1, true, true), "the runner ended at once (an omit item out of range)");
    EXPECT_EQ(ExitCodeMeaning(1, false, true), "the runner ended at once (an omit item out of range)");
}

// A carriage return or an escape sequence in a record, a word or the log
// would move the cursor and could hide what stands before it on a terminal:
// the text report shows every control byte as \xHH, a line end as a line end.
TEST(Simulation, TheTextReportShowsControlBytesEscaped) {
    WrittenRun written;
    SimulatedRunReport& run = written.run;
    run.words = {"ostmerrow", "/job\x1B[2K", "/job/gf.arg"};
    written.log = "exec command <harmless\rrm -rf x>\r\n . . . returned 0\n";
    written.console = "\x1B]0;title\x07\n";
    run.journalName = "/job/gf.arg";
    const std::vector<char> before = Bytes("[Commands]\r\n\r\n\r\n0 000 harmless\rrm -rf x\r\n");
    const std::vector<char> after = Bytes("[Commands]\r\n\r\n\r\n1 000 harmless\rrm -rf x\r\n");
    run.journalBefore = &before;
    run.journalAfter = &after;
    const std::string text = Written<SimulationText>({written}, &after);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        EXPECT_FALSE((byte < 0x20 && c != '\n') || byte == 0x7F) << static_cast<int>(byte) << "\n" << text;
    }
    EXPECT_NE(text.find("== run 1: ostmerrow /job\\x1B[2K /job/gf.arg\n"), std::string::npos) << text;
    EXPECT_NE(text.find("exec command <harmless\\x0Drm -rf x>\n . . . returned 0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\\x1B]0;title\\x07\n"), std::string::npos) << text;
    EXPECT_NE(text.find("/job/gf.arg:4: 0 000 harmless\\x0Drm -rf x -> 1 000 harmless\\x0Drm -rf x\n"),
              std::string::npos)
        << text;
}

TEST(Simulation, TheJsonDocumentCarriesEveryRunAndEscapesItsBytes) {
    WrittenRun written;
    SimulatedRunReport& run = written.run;
    run.words = {"ostmerrow", "/job", "/job/gf.arg"};
    written.log = "exec command <a>\r\n";
    written.console = "\xE4";
    const std::vector<char> before = Bytes("x\n\n\n\n\n\n0 000 a\n");
    const std::vector<char> after = Bytes("x\n\n\n\n\n\n1 301 a\n");
    run.journalBefore = &before;
    run.journalAfter = &after;
    run.exitCode = 0x80000005u;
    run.restart = MachineRestart::Now;
    const std::vector<char> journal = Bytes("1 301 a\"");
    EXPECT_EQ(Written<SimulationJson>({written}, &journal, true),
              "{\"runs\":[{\"words\":[\"ostmerrow\",\"/job\",\"/job/gf.arg\"],"
              "\"log\":\"exec command <a>\\u000D\\u000A\",\"console\":\"\\u00E4\","
              "\"journal\":[{\"line\":7,\"before\":\"0 000 a\",\"after\":\"1 301 a\"}],"
              "\"exitCode\":2147483653,\"restart\":\"now\"}],\"journal\":\"1 301 a\\\"\","
              "\"stoppedByLimit\":true}\n");
    run.restart = MachineRestart::Pending;
    const std::string json = Written<SimulationJson>({written, written}, nullptr);
    EXPECT_NE(json.find("\"restart\":\"pending\"},{\"words\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"journal\":null,\"stoppedByLimit\":false}"), std::string::npos) << json;
    EXPECT_EQ(Written<SimulationJson>({}, nullptr), "{\"runs\":[],\"journal\":null,\"stoppedByLimit\":false}\n");
}

// The log and the console reach the writer in whatever pieces the run's
// streams hand on: the report is the same as for the whole text, a carriage
// return at the end of one piece and a line end at the start of the next
// included.
TEST(Simulation, ALogInPiecesIsShownAsTheWholeLog) {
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
        const std::string expected = std::string("== run 1:\n-- log\n") + c.shown + "-- console\n(none)\n";
        for (const std::size_t pieceSize : {std::size_t{1}, std::size_t{2}, std::size_t{4096}}) {
            EXPECT_EQ(Written<SimulationText>({written}, nullptr, false, pieceSize).rfind(expected, 0), 0u)
                << pieceSize;
        }
    }
}

// What a simulation handed its writer, kept for a test.
struct KeptReport : SimulationWriter {
    std::vector<WrittenRun> runs;
    std::vector<std::string> texts;  ///< each run's text report
    std::optional<std::string> journal;
    bool stoppedByLimit = false;
    void BeginRun(const std::vector<std::string>& words) override {
        runs.emplace_back();
        runs.back().run.words = words;
    }
    void Log(const char* bytes, std::size_t size) override { runs.back().log.append(bytes, size); }
    void EndLog() override {}
    void Console(const char* bytes, std::size_t size) override { runs.back().console.append(bytes, size); }
    void EndRun(const SimulatedRunReport& run) override {
        runs.back().run = run;
        texts.push_back(Written<SimulationText>({runs.back()}, nullptr));
        runs.back().run.journalBefore = runs.back().run.journalAfter = nullptr;
    }
    void End(const std::vector<char>* bytes, bool stopped) override {
        if (bytes != nullptr) journal = std::string(bytes->begin(), bytes->end());
        stoppedByLimit = stopped;
    }
};

class SimulationOfAJob : public ScratchDirectoryTest {
protected:
    SimulateOptions Options(const std::vector<std::string>& records, const std::string& style) {
        std::string text = "[Runtime]\r\nFWPATH=" + PathOf("fw") + "\r\n[Commands]\r\n";
        for (const std::string& record : records) text += record + "\r\n";
        WriteFile("fw/update.txt", "update\n");
        WriteFile("gf.arg", text + "[Manager]\r\n");
        SimulateOptions options;
        options.program = PathOf("Ostmerrow.exe");
        options.words = {dir_.string(), style == "autonomic" ? "autonomic" : PathOf("gf.arg"), "-d"};
        return options;
    }
};

// The run ends as the runner's does, and the simulation itself goes on to its
// report: the simulator needs no hook on the process's end.
TEST_F(SimulationOfAJob, ARunEndedAtOnceIsReportedAsSuch) {
    for (const std::string style : {"plain", "autonomic"}) {
        SCOPED_TRACE(style);
        SimulateOptions options =
            Options({"0 000 flag abort_ne 0 omit_ret_codes 99999999999;", "0 000 setup.exe", "0 000 next.exe"}, style);
        options.codes.push_back({"setup.exe", 4});
        testing::internal::CaptureStderr();
        KeptReport report;
        Simulate(options, report);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "strtoul: " + std::string(std::strerror(ERANGE)) + "\n");
        ASSERT_EQ(report.runs.size(), 1u);
        const SimulatedRunReport& run = report.runs[0].run;
        const std::string& log = report.runs[0].log;
        EXPECT_EQ(run.exitCode, 1u);
        EXPECT_TRUE(run.endedAtOnce);
        EXPECT_EQ(run.restart, MachineRestart::None);
        EXPECT_EQ(log.find("returns error"), std::string::npos) << log;
        // Not a pending restart, which exit code 1 means after an autonomic run that ended.
        EXPECT_NE(report.texts[0].find("-- exit code 1 (0x1): the runner ended at once (an omit item out of range)\n"),
                  std::string::npos)
            << report.texts[0];
        ASSERT_TRUE(report.journal);
        EXPECT_NE(report.journal->find("1 000 setup.exe\r\n0 000 next.exe"), std::string::npos) << *report.journal;
    }
}

// A job that restarts the machine at once in every run goes on after each
// restart: where --runs stops it, the report says the job does not end there.
TEST_F(SimulationOfAJob, TheRunsLimitThatStopsARestartChainIsSaid) {
    for (const int runs : {1, 2, 3}) {
        SCOPED_TRACE(runs);
        SimulateOptions options = Options(
            {"0 000 flag reboot_eq 4", "0 000 first.exe", "0 000 flag reboot_eq 4", "0 000 second.exe"}, "plain");
        options.codes.push_back({"first.exe", 4});
        options.codes.push_back({"second.exe", 4});
        options.runs = runs;
        KeptReport report;
        Simulate(options, report);
        EXPECT_EQ(report.runs.size(), static_cast<std::size_t>(runs));
        EXPECT_EQ(report.stoppedByLimit, runs < 3);
        EXPECT_EQ(report.runs.back().run.restart == MachineRestart::Now, runs < 3);
    }
    WrittenRun run;
    run.run.restart = MachineRestart::Now;
    EXPECT_NE(Written<SimulationText>({run}, nullptr, true)
                  .find("== stopped after 1 run (--runs): the machine restarts and the job goes on\n"),
              std::string::npos);
    EXPECT_EQ(Written<SimulationText>({run}, nullptr, false).find("== stopped"), std::string::npos);
}

// A run is simulated once: what it printed reaches the report whole, after
// its log, however long it grows, and it belongs to the run the log shows.
TEST_F(SimulationOfAJob, WhatARunPrintsFollowsItsLogWhole) {
    std::vector<std::string> records = {"0 000 flag Delayed"};
    const int commands = 3000;  // the console outgrows a piece of the text held
    for (int i = 0; i < commands; ++i) records.push_back("0 000 tool" + std::to_string(i) + ".exe");
    const SimulateOptions options = Options(records, "plain");
    struct InOrder : KeptReport {
        std::string calls;  ///< 'l' log, 'e' end of the log, 'c' console, one letter each change
        void Note(char call) {
            if (calls.empty() || calls.back() != call) calls += call;
        }
        void Log(const char* bytes, std::size_t size) override {
            Note('l');
            KeptReport::Log(bytes, size);
        }
        void EndLog() override { Note('e'); }
        void Console(const char* bytes, std::size_t size) override {
            Note('c');
            KeptReport::Console(bytes, size);
        }
    } report;
    Simulate(options, report);
    ASSERT_EQ(report.runs.size(), 1u);
    EXPECT_EQ(report.calls, "lec");
    std::string expected = "Jetzt gehts los\nCommand = \"Delayed\" ....\n... Delayed erkannt\n";
    for (int i = 0; i < commands; ++i) expected += "check delayed reboot flag found\n";
    // Each line end as standard output in text mode writes it.
    std::string console = report.runs[0].console;
    console.erase(std::remove(console.begin(), console.end(), '\r'), console.end());
    EXPECT_EQ(console, expected);
    EXPECT_NE(report.runs[0].log.find("exec command <tool" + std::to_string(commands - 1) + ".exe>"),
              std::string::npos);
    EXPECT_EQ(report.runs[0].run.restart, MachineRestart::Pending);
}

}  // namespace
