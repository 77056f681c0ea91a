// Paths on Windows that name one thing to the caller and could name another to
// the program: command-line words with characters outside the ANSI code page,
// an argument file at a drive root, listed names and directories that Win32
// rewrites, and links in the execution directory. The run does the job the
// caller named, in the directory it names, and touches nothing outside it.
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "job_fixture.h"
#include "wide_process.h"

namespace {

constexpr std::uint32_t kErrArgFile = 0x22030003;
constexpr std::uint32_t kErrorDirectory = 267;

std::wstring Extended(const fs::path& path) { return L"\\\\?\\" + path.lexically_normal().wstring(); }

// Files whose names Win32 would rewrite are written and read through the
// extended-length form, which takes the name as it stands.
bool WriteExact(const fs::path& path, const std::string& bytes) {
    HANDLE file =
        CreateFileW(Extended(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool complete =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
    CloseHandle(file);
    return complete;
}

std::string ReadExact(const fs::path& path) {
    HANDLE file = CreateFileW(Extended(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::string();
    std::string bytes;
    char block[4096];
    DWORD got = 0;
    while (ReadFile(file, block, sizeof block, &got, nullptr) && got > 0) bytes.append(block, got);
    CloseHandle(file);
    return bytes;
}

// True when Win32 reads the path as a device ("\\.\aux").
bool ReadsAsDevice(const fs::path& path) {
    wchar_t full[MAX_PATH * 4];
    const DWORD length = GetFullPathNameW(path.wstring().c_str(), MAX_PATH * 4, full, nullptr);
    return length > 4 && length < MAX_PATH * 4 && std::wstring(full, 4) == L"\\\\.\\";
}

// Under Wine the test reaches the Unix side: for symbolic links (which Wine's
// CreateSymbolicLinkW does not make), for names a Windows listing never holds
// and for drive letters (which Wine takes from its prefix, not from
// DefineDosDevice).
bool UnderWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

// A function that Wine's kernel32 exports beside the Windows ones; null elsewhere.
template <typename Function>
Function WineFunction(const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), name)));
}

std::string UnixPath(const fs::path& path) {
    const auto toUnix = WineFunction<char*(CDECL*)(LPCWSTR)>("wine_get_unix_file_name");
    char* unixPath = toUnix != nullptr ? toUnix(path.wstring().c_str()) : nullptr;
    if (unixPath == nullptr) return std::string();
    const std::string text = unixPath;
    HeapFree(GetProcessHeap(), 0, unixPath);
    return text;
}

// Runs a /bin/sh script (no double quotes in it) on the Unix side of Wine and
// waits until it has gone through. Wine cannot wait for a Unix process: the
// script makes a file in `directory` last, and the test waits for that.
bool RunUnixScript(const std::string& script, const fs::path& directory) {
    const auto toDos = WineFunction<WCHAR*(CDECL*)(LPCSTR)>("wine_get_dos_file_name");
    WCHAR* shell = toDos != nullptr ? toDos("/bin/sh") : nullptr;
    if (shell == nullptr) return false;
    const fs::path done = directory / "unix-script-done";
    const std::string line = "(" + script + ") && touch '" + UnixPath(done) + "'";
    std::wstring commandLine = L"\"" + std::wstring(shell) + L"\" -c \"" + fs::path(line).wstring() + L"\"";
    HeapFree(GetProcessHeap(), 0, shell);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        return false;
    }
    if (process.hThread != nullptr) CloseHandle(process.hThread);
    if (process.hProcess != nullptr) CloseHandle(process.hProcess);
    for (int wait = 0; wait < 200; ++wait) {
        if (DeleteFileW(done.wstring().c_str())) return true;
        Sleep(50);
    }
    return false;
}

bool MakeSymbolicLink(const fs::path& link, const fs::path& target) {
    if (UnderWine()) {
        return RunUnixScript("ln -s '" + UnixPath(target) + "' '" + UnixPath(link) + "'", link.parent_path());
    }
    constexpr DWORD kAllowUnprivilegedCreate = 0x2;
    return CreateSymbolicLinkW(link.wstring().c_str(), target.wstring().c_str(), kAllowUnprivilegedCreate) != 0;
}

// A free drive letter mapped to a directory for the life of the object.
class MappedDrive {
public:
    explicit MappedDrive(const fs::path& directory) : work_(directory.parent_path()) {
        const DWORD used = GetLogicalDrives();
        for (char letter = 'P'; letter <= 'Y' && letter_ == 0; ++letter) {
            if ((used & (1u << (letter - 'A'))) == 0) letter_ = letter;
        }
        if (letter_ == 0) return;
        const std::wstring device = {static_cast<wchar_t>(letter_), L':'};
        if (UnderWine()) {
            const char* prefix = std::getenv("WINEPREFIX");
            if (prefix == nullptr) return;
            link_ = std::string(prefix) + "/dosdevices/" + static_cast<char>(letter_ - 'A' + 'a') + ":";
            if (!RunUnixScript("ln -s '" + UnixPath(directory) + "' '" + link_ + "'", work_)) link_.clear();
        } else if (!DefineDosDeviceW(0, device.c_str(), directory.wstring().c_str())) {
            return;
        }
        defined_ = !UnderWine();
        mapped_ = GetFileAttributesW((device + L"\\").c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    ~MappedDrive() {
        if (!link_.empty()) RunUnixScript("rm -f '" + link_ + "'", work_);
        const std::wstring device = {static_cast<wchar_t>(letter_), L':'};
        if (defined_) DefineDosDeviceW(DDD_REMOVE_DEFINITION, device.c_str(), nullptr);
    }
    MappedDrive(const MappedDrive&) = delete;
    MappedDrive& operator=(const MappedDrive&) = delete;

    bool Mapped() const { return mapped_; }
    /// "P:\" and so on.
    std::string Root() const { return std::string(1, letter_) + ":\\"; }

private:
    fs::path work_;  // where the Unix scripts leave their mark
    char letter_ = 0;
    std::string link_;
    bool defined_ = false;
    bool mapped_ = false;
};

class WindowsPaths : public JobFixture {
protected:
    // An argument file with FWPATH {dir}\fw and these command records.
    std::string Job(const std::vector<std::string>& records) const {
        std::vector<std::string> lines = {"[Runtime]", Expand("FWPATH={dir}\\fw"), "[Commands]"};
        for (const std::string& record : records) lines.push_back(Expand(record));
        lines.push_back("[Manager]");
        return CrLfLines(lines);
    }
    // Runs the job in {dir}\exec, which the argument file lies in and the log too.
    Run RunInExec(const std::vector<std::string>& records) const {
        fs::create_directories(JobDir() / "exec");
        WriteFile("exec/gf.arg", Job(records));
        return RunOstmerrow("{dir}\\exec {dir}\\exec\\gf.arg");
    }
    std::string ExecLog() const { return WithoutCarriageReturns(ReadFile("exec/Ostmerrow.log")); }
    std::string Fw(const std::string& name) const { return (JobDir() / "fw").string() + "\\" + name; }
    // Runs the built program on a wide command line, as a caller may start it.
    std::uint32_t RunWide(const std::wstring& args) const {
        return RunAndWait(L"\"" + fs::path(ProgramPath()).wstring() + L"\" " + args, JobDir());
    }
};

// Characters without an exact form in the ANSI code page would reach the
// program as look-alikes (fullwidth "job" as "job", a fullwidth backslash as a
// backslash): the run is refused and says which word. A word that has its
// exact form runs as ever.
TEST_F(WindowsPaths, CommandLineWordsReachTheRunAsTheCallerWroteThem) {
    const std::string job = Job({"0 000 {probe} write ran.txt r"});
    WriteFile("fw/u.txt", "u");
    WriteFile("T/job/gf.arg", job);
    const fs::path exactDirectory = JobDir() / L"T" / L"caf\u00E9";
    fs::create_directories(exactDirectory);
    std::ofstream(exactDirectory / "gf.arg", std::ios::binary) << job;
    const struct {
        const wchar_t* directory;
        bool refused;
    } cases[] = {
        {L"T\\\uFF4A\uFF4F\uFF42", true},
        {L"T\uFF3Cjob", true},
        {L"T\\caf\u00E9", false},
    };
    for (const auto& c : cases) {
        if (HasAnsiForm(c.directory) == c.refused) continue;  // nothing to tell in this code page
        SCOPED_TRACE(fs::path(c.directory).string());
        fs::remove(JobDir() / "Ostmerrow.log");
        const std::wstring directory = (JobDir() / c.directory).wstring();
        const std::uint32_t exitCode = RunWide(directory + L" " + directory + L"\\gf.arg");
        if (c.refused) {
            EXPECT_EQ(exitCode, kErrArgFile);
            EXPECT_NE(LogText().find("ERROR word 1 of the command line has no exact ANSI form: "), std::string::npos)
                << LogText();
            EXPECT_FALSE(Exists("T/job/ran.txt"));
            EXPECT_EQ(ReadFile("T/job/gf.arg"), job);
        } else {
            EXPECT_EQ(exitCode, 0u) << ReadExact(exactDirectory / "Ostmerrow.log");
            EXPECT_TRUE(fs::exists(exactDirectory / "ran.txt"));
        }
    }
}

// The directory of "D:\gf.arg" is "D:\": "D:" alone is the drive's current
// directory, here the caller's own directory that the command line enters.
// "\gf.arg" lies in the root of the current drive alike.
TEST_F(WindowsPaths, ArgumentFileAtADriveRootRunsInTheRoot) {
    WriteFile("drive/run/a.txt", "caller");
    WriteFile("fw/a.txt", "update");
    const MappedDrive drive(JobDir() / "drive");
    if (!drive.Mapped()) GTEST_SKIP() << "no drive letter could be mapped";
    const std::string job = Job({"0 000 {probe} copy a.txt seen.txt"});
    for (const std::string& argumentFile : {drive.Root() + "gf.arg", std::string("\\gf.arg")}) {
        SCOPED_TRACE(argumentFile);
        WriteFile("drive/gf.arg", job);
        fs::remove(JobDir() / "drive" / "seen.txt");
        fs::remove(JobDir() / "drive" / "run" / "Ostmerrow.log");
        const Run run = RunOstmerrow(drive.Root() + "run " + argumentFile);
        const std::string log = WithoutCarriageReturns(ReadFile("drive/run/Ostmerrow.log"));
        EXPECT_EQ(run.exitCode, 0u) << log;
        const std::string root = argumentFile[0] == '\\' ? "\\" : drive.Root();
        EXPECT_NE(log.find("ExecPath : " + root + "\n"), std::string::npos) << log;
        EXPECT_EQ(ReadFile("drive/seen.txt"), "update") << log << ReadFile("drive/gf.arg");
        EXPECT_EQ(ReadFile("drive/run/a.txt"), "caller");
        EXPECT_FALSE(Exists("drive/a.txt")) << "the staged copy stayed";
    }
}

// The run log's own open leaves "already exists" (183) as the thread's last
// error; a later failure logs the number of the call that failed.
TEST_F(WindowsPaths, LoggedErrorNumbersAreTheFailingCallsOwn) {
    WriteFile("Ostmerrow.log", "");
    const Run run = RunOstmerrow("{dir} \"\"");
    EXPECT_EQ(run.exitCode, kErrArgFile);
    EXPECT_NE(LogText().find("open returned error 3\n"), std::string::npos) << LogText();
}

// An execution directory whose name Win32 reads as a device would be entered
// as the device, and the commands would run elsewhere: the run ends before
// any command. Where the system reads it as the directory, it runs there.
TEST_F(WindowsPaths, ExecutionDirectoryWin32ReadsAsADeviceIsNotEntered) {
    WriteFile("fw/u.txt", "u");
    const std::string job = Job({"0 000 {probe} write ran.txt r"});
    for (const char* name : {"aux", "aux.d"}) {
        SCOPED_TRACE(name);
        const fs::path directory = JobDir() / name;
        ASSERT_TRUE(CreateDirectoryW(Extended(directory).c_str(), nullptr));
        ASSERT_TRUE(WriteExact(directory / "gf.arg", job));
        fs::remove(JobDir() / "Ostmerrow.log");
        const Run run = RunOstmerrow("{dir} " + directory.string() + "\\gf.arg");
        if (ReadsAsDevice(directory)) {
            EXPECT_EQ(run.exitCode, kErrArgFile) << LogText();
            const std::string line = "ERROR " + std::to_string(kErrorDirectory) +
                                     " changing into the execution directory " + directory.string() + "\n";
            EXPECT_NE(LogText().find(line), std::string::npos) << LogText();
            EXPECT_EQ(ReadExact(directory / "gf.arg"), job) << "a command ran";
        } else {
            EXPECT_EQ(run.exitCode, 0u) << LogText();
            EXPECT_EQ(ReadExact(directory / "ran.txt"), "r\n");
        }
    }
}

// Listed names that a path would read as another: device names, a trailing
// dot, and (which only Wine lists, from its Unix side) a separator or a drive
// colon. None is staged, each is named in the log, and nothing outside the
// execution directory is written or deleted.
TEST_F(WindowsPaths, ListedNamesAPathWouldReadAsAnotherAreNotStaged) {
    const fs::path fw = JobDir() / "fw";
    fs::create_directories(fw);
    for (const char* name : {"NUL", "nul.txt", "LPT1", "dot.", "dot", "plain.txt"}) {
        ASSERT_TRUE(WriteExact(fw / name, std::string("bytes of ") + name)) << name;
    }
    WriteFile("victim.txt", "caller");
    const bool unixNames = UnderWine();
    const std::string unixFw = unixNames ? UnixPath(fw) : std::string();
    if (unixNames) {
        ASSERT_TRUE(RunUnixScript(
            "printf update > '" + unixFw + "/..\\victim.txt' && printf update > '" + unixFw + "/c:x'", JobDir()));
    }
    const Run run = RunInExec({"0 000 {probe} copy dot seen-dot.txt", "0 000 {probe} copy plain.txt seen-plain.txt"});
    const std::string log = ExecLog();
    // Made on the Unix side, they go from there: a Windows removal cannot name them.
    if (unixNames) RunUnixScript("rm -f '" + unixFw + "/..\\victim.txt' '" + unixFw + "/c:x'", JobDir());
    EXPECT_EQ(run.exitCode, 0u) << log;
    EXPECT_EQ(ReadFile("exec/seen-dot.txt"), "bytes of dot");
    EXPECT_EQ(ReadFile("exec/seen-plain.txt"), "bytes of plain.txt");
    EXPECT_NE(log.find("delete file dot returns 0\n"), std::string::npos) << log;
    const auto skipped = [&](const std::string& name) {
        return log.find("Skip " + Fw(name) + ", a path would read its name as another\n") != std::string::npos;
    };
    for (const char* name : {"NUL", "LPT1", "dot."}) {
        EXPECT_TRUE(skipped(name)) << name << "\n" << log;
        EXPECT_EQ(log.find(std::string("Copy file from ") + Fw(name) + " "), std::string::npos) << name;
    }
    // Newer systems read "nul.txt" as the file it is.
    EXPECT_TRUE(skipped("nul.txt") || log.find("delete file nul.txt returns 0\n") != std::string::npos) << log;
    if (unixNames) {
        EXPECT_TRUE(skipped("..\\victim.txt")) << log;
        EXPECT_TRUE(skipped("c:x")) << log;
    }
    EXPECT_EQ(ReadFile("victim.txt"), "caller");
}

// A hard link, a symbolic link and one that leads nowhere, each named like an
// update file: the staged copy replaces the link, the files they lead to stay
// as they were (and are not made), and the cleanup deletes the copies.
TEST_F(WindowsPaths, LinkNamedLikeAnUpdateFileIsReplacedNotWrittenThrough) {
    for (const char* name : {"hard.txt", "sym.txt", "dangling.txt"}) {
        WriteFile(std::string("fw/") + name, std::string("update ") + name);
    }
    WriteFile("outside/hard.txt", "outside hard");
    WriteFile("outside/sym.txt", "outside sym");
    const fs::path exec = JobDir() / "exec";
    const fs::path outside = JobDir() / "outside";
    fs::create_directories(exec);
    ASSERT_TRUE(
        CreateHardLinkW((exec / "hard.txt").wstring().c_str(), (outside / "hard.txt").wstring().c_str(), nullptr));
    const bool symbolic = MakeSymbolicLink(exec / "sym.txt", outside / "sym.txt") &&
                          MakeSymbolicLink(exec / "dangling.txt", outside / "missing.txt");
    if (UnderWine()) {
        ASSERT_TRUE(symbolic);
    }
    const Run run = RunInExec({"0 000 {probe} copy hard.txt seen-hard.txt", "0 000 {probe} copy sym.txt seen-sym.txt",
                               "0 000 {probe} copy dangling.txt seen-dangling.txt"});
    const std::string log = ExecLog();
    EXPECT_EQ(run.exitCode, 0u) << log;
    EXPECT_EQ(ReadFile("outside/hard.txt"), "outside hard");
    EXPECT_EQ(ReadFile("exec/seen-hard.txt"), "update hard.txt");
    EXPECT_NE(log.find("delete file hard.txt returns 0\n"), std::string::npos) << log;
    if (!symbolic) GTEST_SKIP() << "symbolic links cannot be made here";
    EXPECT_EQ(ReadFile("outside/sym.txt"), "outside sym");
    EXPECT_FALSE(Exists("outside/missing.txt"));
    EXPECT_EQ(ReadFile("exec/seen-sym.txt"), "update sym.txt");
    EXPECT_EQ(ReadFile("exec/seen-dangling.txt"), "update dangling.txt");
    EXPECT_NE(log.find("delete file sym.txt returns 0\n"), std::string::npos) << log;
    EXPECT_NE(log.find("delete file dangling.txt returns 0\n"), std::string::npos) << log;
}

// A run started without standard handles: Windows finds the standard streams
// by handle, not by the lowest free number, so neither the log nor the
// argument file becomes one, and the console lines of -d and what the
// commands print go nowhere.
TEST_F(WindowsPaths, MissingStandardHandlesAreTakenByNoFile) {
    const fs::path exec = JobDir() / "exec";
    fs::create_directories(exec);
    fs::create_directories(JobDir() / "fw");
    WriteFile("exec/gf.arg", Job({"0 000 {probe} print printed", "0 000 {probe} exit 0"}));
    const std::wstring program = fs::path(ProgramPath()).wstring();
    EXPECT_EQ(
        RunAndWait(L"\"" + program + L"\" \"" + exec.wstring() + L"\" \"" + (exec / "gf.arg").wstring() + L"\" -d",
                   JobDir(), fs::path(), true),
        0u);
    const std::string journal = WithoutCarriageReturns(ReadFile("exec/gf.arg"));
    EXPECT_EQ(journal.rfind("[Runtime]\n", 0), 0u) << journal;
    EXPECT_NE(journal.find("\n1 000 " + Expand("{probe}") + " exit 0\n"), std::string::npos) << journal;
    const std::string log = ExecLog();
    EXPECT_EQ(log.rfind("\n*********+", 0), 0u) << log;
    EXPECT_EQ(log.find("Jetzt gehts los"), std::string::npos) << log;
    EXPECT_EQ(log.find("\nprinted"), std::string::npos) << log;
    EXPECT_NE(log.find("Ostmerrow returns error 0x0\n"), std::string::npos) << log;
}

// A run log that is not a file of its own: a hard link to a file outside the
// job, and a symbolic link to one. Each is refused with the one line on
// standard error, the run goes on, and the file outside keeps its bytes. Wine
// shows a Unix link as the file it leads to, never as a reparse point, so
// there only the hard link is tried.
TEST_F(WindowsPaths, RunLogThatIsNoFileOfItsOwnIsRefused) {
    const fs::path outside = JobDir() / "outside";
    const fs::path log = JobDir() / "exec" / "Ostmerrow.log";
    fs::create_directories(JobDir() / "exec");
    fs::create_directories(JobDir() / "fw");
    const struct {
        const char* name;
        std::function<bool()> make;
    } cases[] = {
        {"hard",
         [&] {
             return CreateHardLinkW(log.wstring().c_str(), (outside / "hard.log").wstring().c_str(), nullptr) != 0;
         }},
        {"sym", [&] { return !UnderWine() && MakeSymbolicLink(log, outside / "sym.log"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = std::string("outside/") + c.name + ".log";
        WriteFile(target, "outside");
        DeleteFileW(log.wstring().c_str());
        if (!c.make()) continue;
        const Run run = RunInExec({"0 000 {probe} write ran.txt"});
        EXPECT_EQ(run.exitCode, 0u) << run.errors;
        EXPECT_TRUE(Exists("exec/ran.txt"));
        EXPECT_EQ(run.errors.rfind("Ostmerrow: the run log " + log.string() + " cannot be opened", 0), 0u)
            << run.errors;
        EXPECT_EQ(ReadFile(target), "outside");
    }
}

// An update file that cannot be read while another program holds it is not
// staged; the caller's file of its name in the execution directory is not the
// run's copy, and the cleanup after the successful run leaves it.
TEST_F(WindowsPaths, CleanupLeavesAFileTheRunDidNotStage) {
    WriteFile("fw/held.txt", "update");
    WriteFile("fw/other.txt", "other");
    WriteFile("exec/held.txt", "caller");
    HANDLE held = CreateFileW(Extended(JobDir() / "fw" / "held.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const Run run = RunInExec({"0 000 {probe} exit 0"});
    CloseHandle(held);
    const std::string log = ExecLog();
    EXPECT_EQ(run.exitCode, 0u) << log;
    EXPECT_NE(log.find("Keep held.txt, this run did not stage it\n"), std::string::npos) << log;
    EXPECT_NE(log.find("delete file other.txt returns 0\n"), std::string::npos) << log;
    EXPECT_EQ(ReadFile("exec/held.txt"), "caller");
}

}  // namespace
