// A pipeline on Linux lints a job for Windows: the host checker with --system
// windows finds on each of the checker's agreement cases what the Windows
// checker finds on the same file, run under Wine from the Windows build of the
// same source tree (build/windows, as scripts/test.sh makes it).
#include <string>
#include <vector>

#include "job_fixture.h"

namespace {

class CheckForWindows : public JobFixture {
protected:
    static fs::path WindowsChecker() {
        return fs::path(OSTMERROW_SOURCE_DIR) / "build" / "windows" / "ostmerrow-check.exe";
    }

    // The checker's answer without the carriage returns a Windows program
    // writes before each line end.
    static std::string Lines(const Run& run) {
        return WithoutCarriageReturns(run.output) + "\nexit code " + std::to_string(run.exitCode);
    }
};

TEST_F(CheckForWindows, TheHostCheckerFindsWhatTheWindowsCheckerFinds) {
    if (!fs::exists(WindowsChecker()) || !fs::exists("/usr/lib/wine/wine64")) {
        GTEST_SKIP() << "no Windows build of the checker at " << WindowsChecker() << ", or no Wine";
    }
    fs::create_directories(JobDir() / "fw");
    WriteFile("fw/setup.exe", "");
    const std::string head = "[Runtime]\r\nFWPATH=fw\r\n[Commands]\r\n";
    const std::string tail = "[Manager]\r\n";
    std::string utf16 = "\xFF\xFE";
    for (const char c : head + tail) utf16 += std::string{c, '\0'};
    const std::vector<std::string> files = {
        // Quotes cmd /c removes, and the ways that keep them.
        head +
            "0 000 \"tools (x86)\\setup.exe\" /S\r\n0 000 call \"tools (x86)\\setup.exe\" /S\r\n"
            "0 000 \"\"tools (x86)\\setup.exe\" /S\"\r\n0 000 \"tool s\\setup.exe\" \"a b\" /S\r\n" +
            tail,
        // cmd's line limit, at it and one past it.
        head + "0 000 setup.exe " + std::string(8191 - 10, 'x') + "\r\n0 000 setup.exe " + std::string(8192 - 10, 'x') +
            "\r\n" + tail,
        // UTF-8 where the system reads an ANSI code page.
        head + "0 000 setup.exe /D=caf\xC3\xA9\r\n0 000 setup.exe /D=caf\xE9\r\n" + tail,
        // Rules lost after a restart, an omit item out of range.
        head + "0 000 flag reboot_eq 1641 abort_ne 0\r\n0 000 setup.exe\r\n0 000 msiexec /i a.msi\r\n" + tail,
        head + "0 000 flag abort_ne 0 omit_ret_codes 4294967296\r\n0 000 setup.exe\r\n" + tail,
        // Faults of the whole file.
        "\xEF\xBB\xBF" + head + "0 000 setup.exe\r\n" + tail,
        "",
        "[Runtime]\rFWPATH=fw\r[Commands]\r0 000 setup.exe\r[Manager]\r",
        utf16,
    };
    const std::string wineRun = (fs::path(OSTMERROW_SOURCE_DIR) / "scripts" / "wine-run.sh").string();
    for (const std::string& file : files) {
        SCOPED_TRACE(file.substr(0, 120));
        WriteFile("gf.arg", file);
        for (const char* options : {"gf.arg", "--plan gf.arg", "--autonomic --format=json gf.arg"}) {
            SCOPED_TRACE(options);
            const Run host = RunProgram(CheckPath(), std::string("--system windows ") + options);
            const Run windows =
                RunProgram(wineRun, "x86_64 '" + WindowsChecker().string() + "' --system windows " + options);
            EXPECT_EQ(Lines(host), Lines(windows)) << windows.errors;
        }
    }
}

}  // namespace
