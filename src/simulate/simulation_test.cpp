#include "simulate/simulation.h"

#include <gtest/gtest.h>

#include "simulate/simulate_report.h"

namespace {

std::vector<char> Bytes(const std::string& text) { return std::vector<char>(text.begin(), text.end()); }

std::string Json(const SimulationReport& report) {
    std::FILE* file = std::tmpfile();
    if (file == nullptr) return std::string();
    WriteSimulationJson(report, file);
    std::rewind(file);
    std::string text;
    char chunk[4096];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
    std::fclose(file);
    return text;
}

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
    EXPECT_EQ(ExitCodeMeaning(0x100002, false), "aborted by a rule, a delayed restart pending");
    EXPECT_EQ(ExitCodeMeaning(2, true), "a restart rule fired");
    EXPECT_EQ(ExitCodeMeaning(0x22030003, true), "the job could not be run (see the log)");
    EXPECT_EQ(ExitCodeMeaning(3, false), "an exit code the runner does not give");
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
