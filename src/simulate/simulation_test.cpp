#include "simulate/simulation.h"

#include <gtest/gtest.h>

#include "scratch_directory.h"
#include "simulate/simulate_report.h"

namespace {

std::vector<char> Bytes(const std::string& text) { return std::vector<char>(text.begin(), text.end()); }

std::string Written(const SimulationReport& report, void (*write)(const SimulationReport&, std::FILE*)) {
    std::FILE* file = std::tmpfile();
    if (file == nullptr) return std::string();
    write(report, file);
    std::rewind(file);
    std::string text;
    char chunk[4096];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
    std::fclose(file);
    return text;
}

std::string Json(const SimulationReport& report) { return Written(report, WriteSimulationJson); }

TEST(Simulation, ChangedLinesNameEachLineThatDiffersWithoutItsLineEnd) {
    const auto changes = ChangedLines(Bytes("[Commands]\r\n0 000 a\r\n0 000 b\r\n0 000 c"),
                                      Bytes("[Commands]\r\n1 000 a\r\n0 000 b\r\n1 301 c"));
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].line, 2u);
    EXPECT_EQ(changes[0].before, "0 000 a");
    EXPECT_EQ(changes[0].after, "1 000 a");
    EXPECT_EQ(changes[1].line, 4u);
    EXPECT_EQ(changes[1].after, "1 301 c");
    EXPECT_TRUE(ChangedLines(Bytes("a\n"), Bytes("a\n")).empty());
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
    SimulationReport report;
    SimulatedRunReport run;
    run.words = {"ostmerrow", "/job\x1B[2K", "/job/gf.arg"};
    run.log = "exec command <harmless\rrm -rf x>\r\n . . . returned 0\n";
    run.console = "\x1B]0;title\x07\n";
    run.journalName = "/job/gf.arg";
    run.journal = {{4, "0 000 harmless\rrm -rf x", "1 000 harmless\rrm -rf x"}};
    report.runs = {run};
    const std::string text = Written(report, WriteSimulationText);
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
        const SimulationReport report = Simulate(options);
        EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("strtoul: ", 0), 0u);
        ASSERT_EQ(report.runs.size(), 1u);
        const SimulatedRunReport& run = report.runs[0];
        EXPECT_EQ(run.exitCode, 1u);
        EXPECT_TRUE(run.endedAtOnce);
        EXPECT_EQ(run.restart, MachineRestart::None);
        EXPECT_EQ(run.log.find("returns error"), std::string::npos) << run.log;
        // Not a pending restart, which exit code 1 means after an autonomic run that ended.
        EXPECT_NE(Written(report, WriteSimulationText)
                      .find("-- exit code 1 (0x1): the runner ended at once (an omit item out of range)\n"),
                  std::string::npos);
        ASSERT_TRUE(report.journal);
        EXPECT_NE(report.journal->find("1 000 setup.exe\r\n0 000 next.exe"), std::string::npos) << *report.journal;
    }
}

TEST(Simulation, TheJsonDocumentCarriesEveryRunAndEscapesItsBytes) {
    SimulationReport report;
    SimulatedRunReport run;
    run.words = {"ostmerrow", "/job", "/job/gf.arg"};
    run.log = "exec command <a>\r\n";
    run.console = "\xE4";
    run.journal = {{7, "0 000 a", "1 301 a"}};
    run.exitCode = 0x80000005u;
    run.restart = MachineRestart::Now;
    report.runs = {run};
    report.journal = "1 301 a\"";
    EXPECT_EQ(Json(report),
              "{\"runs\":[{\"words\":[\"ostmerrow\",\"/job\",\"/job/gf.arg\"],"
              "\"log\":\"exec command <a>\\u000D\\u000A\",\"console\":\"\\u00E4\","
              "\"journal\":[{\"line\":7,\"before\":\"0 000 a\",\"after\":\"1 301 a\"}],"
              "\"exitCode\":2147483653,\"restart\":\"now\"}],\"journal\":\"1 301 a\\\"\"}\n");
    report.journal.reset();
    report.runs[0].restart = MachineRestart::Pending;
    const std::string json = Json(report);
    EXPECT_NE(json.find("\"restart\":\"pending\""), std::string::npos);
    EXPECT_NE(json.find("\"journal\":null}"), std::string::npos);
}

}  // namespace
