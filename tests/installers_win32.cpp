// Jobs with real installers under the real command interpreter: Windows
// Installer packages run by msiexec and an installer made with NSIS, built from
// tests/installers/ into installers/ beside this program. Also runs the jobs of
// docs/installers.md (examples/installers/) as the page says they run.
#include <windows.h>

#include <msi.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "job_fixture_system.h"
#include "registry_fixture.h"
#include "service_fixture.h"

namespace {

// "Restart later on 3010, now on 1641, abort otherwise".
const char kLaterOrNow[] = "flag delayed_eq 3010 reboot_eq 1641 abort_ne 0 omit_ret_codes 3010,1641";
const char kSetupTool[] = "Setup Tool 1.0.exe";
// What the NSIS installer appends beside itself at each run.
const char kSetupToolRuns[] = "setup-tool-runs.txt";
// Every test package's product name starts so.
const char kTestProductPrefix[] = "Ostmerrow Test ";
const char kPayloadKey[] = "SOFTWARE\\Ostmerrow Tests\\Payload";

// A string value under HKLM in this program's own registry view; "missing"
// when it cannot be read.
std::string MachineString(const char* keyPath, const char* valueName) {
    char data[1024];
    DWORD size = sizeof data;
    const LSTATUS status = RegGetValueA(HKEY_LOCAL_MACHINE, keyPath, valueName, RRF_RT_REG_SZ, nullptr, data, &size);
    return status == ERROR_SUCCESS ? std::string(data) : "missing";
}

// Removes every test package registered on this machine, without a window:
// a package left installed would make the next install a repair that
// installs nothing.
void RemoveTestProducts() {
    MsiSetInternalUI(INSTALLUILEVEL_NONE, nullptr);
    std::vector<std::string> products;
    char code[39];
    for (DWORD index = 0; MsiEnumProductsA(index, code) == ERROR_SUCCESS; ++index) {
        char name[256];
        DWORD size = sizeof name;
        if (MsiGetProductInfoA(code, "InstalledProductName", name, &size) == ERROR_SUCCESS &&
            std::string(name).rfind(kTestProductPrefix, 0) == 0) {
            products.push_back(code);
        }
    }
    for (const std::string& product : products) {
        const UINT result = MsiConfigureProductA(product.c_str(), INSTALLLEVEL_DEFAULT, INSTALLSTATE_ABSENT);
        EXPECT_TRUE(result == ERROR_SUCCESS || result == ERROR_SUCCESS_REBOOT_REQUIRED) << product << ": " << result;
    }
}

// A job fixture with the built installers at hand and no test package
// installed before or after the test.
template <class Fixture>
class WithInstallers : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        RemoveTestProducts();
    }
    void TearDown() override {
        RemoveTestProducts();
        Fixture::TearDown();
    }

    /// Copies the built installer `name` into the directory `relative` below
    /// the job directory, as `as` (default: its own name).
    void PutInstaller(const std::string& name, const std::string& relative, const std::string& as = "") const {
        const fs::path directory = this->JobDir() / relative;
        fs::create_directories(directory);
        fs::copy_file(InstallersDirectory() / name, directory / (as.empty() ? name : as),
                      fs::copy_options::overwrite_existing);
    }
    /// Copies every built installer into the directory `relative`.
    void PutAllInstallers(const std::string& relative) const {
        for (const fs::directory_entry& installer : fs::directory_iterator(InstallersDirectory())) {
            PutInstaller(installer.path().filename().string(), relative);
        }
    }
    /// The lines the NSIS installer wrote beside itself in `relative`, one "install N" per run.
    std::string SetupToolRuns(const std::string& relative = ".") const {
        return WithoutCarriageReturns(this->ReadFile(relative + "/" + kSetupToolRuns));
    }

private:
    static fs::path InstallersDirectory() { return fs::path(Fixture::ProgramPath()).parent_path() / "installers"; }
};

class Installers : public WithInstallers<MachineFixture> {
protected:
    /// Status and code field of each command record, comments left out.
    std::vector<std::string> RecordCodes() const {
        std::vector<std::string> records;
        for (const std::string& code : JournalCodes()) {
            if (code[0] == '0' || code[0] == '1') records.push_back(code);
        }
        return records;
    }
    /// True when the log shows `command` (expanded) with the result line `returned`.
    bool Logged(const std::string& command, std::int32_t returned) const {
        return LogText().find("exec command <" + Expand(command) + ">\n . . . returned " + std::to_string(returned) +
                              "\n") != std::string::npos;
    }
};

TEST_F(Installers, APackageAskingForARestartLaterSetsTheDelayedBitAndTheJobGoesOn) {
    PutInstaller("needs-restart.msi", ".");
    RecordRestarts();
    const Run run =
        RunPlainJob({std::string("0 000 ") + kLaterOrNow, "0 000 msiexec /i needs-restart.msi /qn /norestart",
                     "0 000 {probe} write after.txt x"});
    ExpectExit(run, 0x100000);
    EXPECT_EQ(RecordCodes(), (std::vector<std::string>{"1 000", "1 301", "1 000"}));
    EXPECT_TRUE(Logged("msiexec /i needs-restart.msi /qn /norestart", 3010)) << LogText();
    EXPECT_TRUE(Exists("after.txt"));
    EXPECT_EQ(TakeRestarts(), 0);
}

// 1641 fires the restart rule and the omit list alike: the restart stands,
// the run ends there, and the run after it starts behind the installer.
TEST_F(Installers, AnInstallerThatRestartsNowEndsTheRunAndTheNextRunGoesOnBehindIt) {
    PutInstaller(kSetupTool, ".");
    const std::vector<std::string> records = {std::string("0 000 ") + kLaterOrNow,
                                              std::string("0 000 \"") + kSetupTool + "\" /S /code=1641",
                                              "0 000 {probe} write after.txt x"};
    // Under -n the run ends the same way without a restart, also where a
    // restart would be real.
    const struct {
        const char* options;
        std::uint32_t exitCode;
        int restarts;
    } cases[] = {{"", 5, 1}, {"-n", 6, 0}};
    RecordRestarts();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        if (c.restarts > 0 && !RestartsAreHarmless()) continue;
        fs::remove(JobDir() / kSetupToolRuns);
        fs::remove(JobDir() / "after.txt");
        ExpectExit(RunPlainJob(records, c.options), c.exitCode);
        EXPECT_EQ(RecordCodes(), (std::vector<std::string>{"1 000", "1 164", "0 000"}));
        EXPECT_FALSE(Exists("after.txt"));
        EXPECT_EQ(TakeRestarts(), c.restarts);

        ExpectExit(RunPlain(c.options), 0);
        EXPECT_EQ(RecordCodes(), (std::vector<std::string>{"1 000", "1 164", "1 000"}));
        EXPECT_TRUE(Exists("after.txt"));
        EXPECT_EQ(SetupToolRuns(), "install 1641\n");
        EXPECT_EQ(TakeRestarts(), 0);
    }
}

TEST_F(Installers, AFailingPackageAbortsTheJob) {
    PutInstaller("fails.msi", ".");
    const Run run = RunPlainJob({std::string("0 000 ") + kLaterOrNow, "0 000 msiexec /i fails.msi /qn /norestart",
                                 "0 000 {probe} write after.txt x"});
    ExpectExit(run, 2);
    EXPECT_EQ(RecordCodes(), (std::vector<std::string>{"1 000", "1 160", "0 000"}));
    EXPECT_TRUE(Logged("msiexec /i fails.msi /qn /norestart", 1603)) << LogText();
    EXPECT_FALSE(Exists("after.txt"));
}

// msiexec answers 1605 for a product that is not installed: an uninstall
// line goes on with it in the omit list, journalled like 1603.
TEST_F(Installers, AnUninstallOfAnAbsentProductGoesOnWhere1605IsOmitted) {
    const std::string uninstall = "msiexec /x {00000000-0000-0000-0000-0000051A0D1E} /qn /norestart";
    const Run run = RunPlainJob(
        {"0 000 flag abort_ne 0 omit_ret_codes 1605", "0 000 " + uninstall, "0 000 {probe} write after.txt x"});
    ExpectExit(run, 0);
    EXPECT_EQ(RecordCodes(), (std::vector<std::string>{"1 000", "1 160", "1 000"}));
    EXPECT_TRUE(Logged(uninstall, 1605)) << LogText();
    EXPECT_TRUE(Exists("after.txt"));
}

TEST_F(Installers, APackageInstallsItsFileAndRegistryValues) {
    PutInstaller("payload.msi", "fw");
    const Run run = RunPlainJob(
        {"0 000 flag abort_ne 0", "0 000 msiexec /i payload.msi /qn /norestart INSTALLDIR=\"{dir}\\installed\""});
    ExpectExit(run, 0);
    EXPECT_EQ(RecordCodes(), (std::vector<std::string>{"1 000", "1 000"}));
    EXPECT_EQ(ReadFile("installed/payload.txt"), "installed by the Ostmerrow test payload package\r\n");
    EXPECT_EQ(MachineString(kPayloadKey, "Version"), "1.0.0");
    EXPECT_EQ(MachineString(kPayloadKey, "InstallDir"), Expand("{dir}\\installed\\"));
    // The staged copy of the package is gone after the successful run.
    EXPECT_FALSE(Exists("payload.msi"));
}

// Without rules, each record keeps what its command returned: a program that
// exists keeps the interpreter's answer, one that does not gets 666.
TEST_F(Installers, EachCommandIsJournalledWithWhatItReturned) {
    PutInstaller(kSetupTool, ".");
    PutInstaller(kSetupTool, "Vendor (x86)");
    const std::string setupTool = std::string("\"") + kSetupTool + "\"";
    const std::string absolute = "\"{dir}\\" + std::string(kSetupTool) + "\"";
    const std::string inParentheses = "\"{dir}\\Vendor (x86)\\" + std::string(kSetupTool) + "\"";
    const struct {
        std::string command;
        const char* code;
        std::int32_t returned;  // as the log shows it, whole
    } cases[] = {
        {setupTool + " /S /code=1", "001", 1},  // a quoted name with blanks, searched
        {absolute + " /S /code=1", "001", 1},   // the same, absolute
        {setupTool + " /S /code=7", "007", 7},
        {setupTool + " /S /code=1602", "160", 1602},
        {setupTool + " /S /code=1603", "160", 1603},
        {"\"{dir}\\No Such Setup.exe\" /S", "666", 666},
        {"nosuchsetup.exe /S", "666", 666},
        {"copy nosuchfile.txt x.txt", "001", 1},  // a built-in of the interpreter
        // The interpreter strips the first and the last quote of a line with
        // a parenthesis between its quotes: what it looks for, the text up to
        // the first blank, is nowhere.
        {inParentheses + " /S /code=0", "666", 666},
        {"\"" + inParentheses + " /S /code=5\"", "005", 5},    // wrapped once more
        {"\"" + inParentheses + " /S /code=1\"", "001", 1},    // and found as it runs
        {"call \"{dir}\\No Such Setup.exe\" /S", "666", 666},  // call runs what follows it
    };
    std::vector<std::string> records;
    for (const auto& c : cases) records.push_back("0 000 " + c.command);
    ExpectExit(RunPlainJob(records), 0);
    const std::vector<std::string> journal = RecordCodes();
    ASSERT_EQ(journal.size(), std::size(cases));
    for (std::size_t i = 0; i < journal.size(); ++i) {
        EXPECT_EQ(journal[i], std::string("1 ") + cases[i].code) << cases[i].command;
        EXPECT_TRUE(Logged(cases[i].command, cases[i].returned)) << cases[i].command << "\n" << LogText();
    }
    EXPECT_EQ(SetupToolRuns(), "install 1\ninstall 1\ninstall 7\ninstall 1602\ninstall 1603\n");
    EXPECT_EQ(SetupToolRuns("Vendor (x86)"), "install 5\ninstall 1\n");
}

using InstallerLookup = WithInstallers<RegistryFixture>;

// cmd.exe answers 9009 for the suite's installer, which is not on PATH: the
// registry path retry finds it, and the step keeps what the rerun returned.
TEST_F(InstallerLookup, ASuiteInstallerIsFoundThroughTheRegistryPath) {
    PutInstaller(kSetupTool, "suite", "QuorlixSetup.exe");
    SetMachineString(kSuiteKey, "Path", (JobDir() / "suite").string());
    fs::create_directories(JobDir() / "fw");
    WriteArgFile("{dir}/fw", {"0 000 QuorlixSetup /S /code=3"});
    const Run run = RunPlain();
    EXPECT_EQ(run.exitCode, 0u) << run.errors;
    EXPECT_NE(ReadFile("gf.arg").find("\r\n1 003 QuorlixSetup /S /code=3\r\n"), std::string::npos)
        << ReadFile("gf.arg");
    EXPECT_NE(LogText().find("DoItAgain: System(<QuorlixSetup /S /code=3>) returned 3\n . . . returned 3\n"),
              std::string::npos)
        << LogText();
    EXPECT_EQ(SetupToolRuns("suite"), "install 3\n");
}

// An argument file (CR LF lines) as the page shows it: indented by four
// blanks, an empty line empty.
std::string AsShownInPage(const std::string& argumentFile) {
    std::string shown;
    for (std::size_t line = 0; line < argumentFile.size();) {
        std::size_t end = argumentFile.find("\r\n", line);
        if (end == std::string::npos) end = argumentFile.size();
        if (end > line) shown += "    " + argumentFile.substr(line, end - line);
        shown += "\n";
        line = end + 2;
    }
    return shown;
}

// The jobs a page shows: each indented block from its [Runtime] to its [Manager] line.
std::vector<std::string> JobsShownIn(const std::string& page) {
    const std::string first = "    [Runtime]\n";
    const std::string last = "    [Manager]\n";
    std::vector<std::string> jobs;
    for (std::size_t at = page.find(first); at != std::string::npos; at = page.find(first, at + 1)) {
        const std::size_t end = page.find(last, at);
        jobs.push_back(page.substr(at, end == std::string::npos ? end : end + last.size() - at));
    }
    return jobs;
}

// The jobs of docs/installers.md: the page shows each as its file holds it,
// and each runs on the installers it names as the page says.
TEST_F(Installers, TheJobsOfTheInstallersPageRunAsThePageSays) {
    struct JobRun {
        std::uint32_t exitCode;
        std::vector<std::string> records;
        int restarts;
    };
    const struct {
        const char* name;
        std::vector<JobRun> runs;
        bool suiteTool;  // the suite's folder holds the NSIS installer as QuorlixSetup.exe
    } examples[] = {
        {"restart-later-or-now", {{0x100000, {"1 000", "1 000", "1 000", "1 301", "1 000", "1 000"}, 0}}, false},
        {"restart-now-and-resume",
         {{5, {"1 000", "1 164", "0 000", "0 000"}, 1}, {2, {"1 000", "1 164", "1 000", "1 160"}, 0}},
         false},
        {"rules-lost-after-restart", {{5, {"1 000", "1 164", "0 000"}, 1}, {0, {"1 000", "1 164", "1 160"}, 0}}, false},
        {"quoting-and-uninstall", {{0, {"1 000", "1 000", "1 000", "1 000"}, 0}}, false},
        {"suite-tool", {{0, {"1 000", "1 000"}, 0}}, true},
    };
    const fs::path source(OSTMERROW_SOURCE_DIR);
    const auto jobFile = [&](const char* name) { return source / "examples" / "installers" / name / "gf.arg"; };
    std::vector<std::string> jobs;
    for (const auto& example : examples)
        jobs.push_back(AsShownInPage(ScratchDirectory::BytesOf(jobFile(example.name))));
    EXPECT_EQ(JobsShownIn(ScratchDirectory::BytesOf(source / "docs" / "installers.md")), jobs);

    if (!RestartsAreHarmless()) GTEST_SKIP() << "these jobs restart the machine";
    RecordRestarts();
    for (const auto& example : examples) {
        SCOPED_TRACE(example.name);
        RemoveTree(JobDir());
        fs::create_directories(JobDir());
        fs::copy_file(jobFile(example.name), JobDir() / "gf.arg");
        PutAllInstallers("update");
        if (example.suiteTool) {
            PutInstaller(kSetupTool, "suite", "QuorlixSetup.exe");
            SetMachineString(kSuiteKey, "Path", (JobDir() / "suite").string());
        }
        for (std::size_t i = 0; i < example.runs.size(); ++i) {
            SCOPED_TRACE("run " + std::to_string(i + 1));
            const Run run = RunPlain();
            EXPECT_EQ(run.exitCode, example.runs[i].exitCode) << run.errors << LogText();
            EXPECT_EQ(RecordCodes(), example.runs[i].records);
            EXPECT_EQ(TakeRestarts(), example.runs[i].restarts);
        }
        RemoveTestProducts();
    }
}

}  // namespace
