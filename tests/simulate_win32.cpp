// The simulator against the Windows runner where the outcome depends on how
// Windows names and maps files.
#include <windows.h>

#include "simulate_build.h"
#include "simulate_fixture.h"

namespace {

// The text in the ANSI code page, as the runner's words carry it; empty when
// a character has no exact form there.
std::string AnsiText(const std::wstring& text) {
    const bool utf8 = GetACP() == CP_UTF8;
    BOOL substituted = FALSE;
    char narrow[256];
    const int length = WideCharToMultiByte(CP_ACP, utf8 ? 0 : WC_NO_BEST_FIT_CHARS, text.c_str(), -1, narrow,
                                           sizeof narrow, nullptr, utf8 ? nullptr : &substituted);
    return length > 0 && !substituted ? std::string(narrow) : std::string();
}

// An execution directory whose name holds a letter beyond ASCII: the
// simulation stages into it and cleans up as the runner does.
TEST_F(SimulateTest, AnExecutionDirectoryWithAnAccentIsStagedAsTheRunnerStagesIt) {
    const std::string ansi = AnsiText(L"caf\u00E9");
    if (ansi.empty()) GTEST_SKIP() << "no exact form in this ANSI code page";
    WriteFile("fw/update.txt", "update\n");
    WriteFile(ansi + "/gf.arg", CrLfLines({"[Runtime]", "FWPATH=" + Expand("{dir}\\fw"), "[Commands]",
                                           "0 000 " + CommandEndingWith(0), "[Manager]"}));
    const JsonValue report = ExpectSimulatedAsRun("", "{dir}\\" + ansi + " {dir}\\" + ansi + "\\gf.arg",
                                                  ansi + "/gf.arg", ansi + "/Ostmerrow.log");
    const std::string log = report["runs"].items[0]["log"].text;
    EXPECT_EQ(log.find("copying file"), std::string::npos) << log;
    EXPECT_NE(log.find("delete file update.txt returns 0"), std::string::npos) << log;
}

// A device as the argument file: the simulation meets at the mapping what
// the runner meets, and reads nothing past it.
TEST_F(SimulateTest, ADeviceAsTheArgumentFileFailsAsTheRunnersMappingFails) {
    const JsonValue report = ExpectSimulatedAsRun("", "{dir} Z:\\dev\\zero", "");
    EXPECT_EQ(report["runs"].items[0]["exitCode"].number, kErrArgFile) << report["runs"].items[0]["log"].text;
}

}  // namespace
