// The simulator against the host runner where the outcome depends on the
// host's own files: what the user may not write (permissions, sticky
// directories, the immutable and append-only flags), directories named
// through a link or a bind mount, files that are no regular files, links in
// a copy's way or leading nowhere, the system's limit on a command line; and
// what a simulation leaves alone: no lock taken, no FIFO opened, no access
// time moved.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "other_user_posix.h"
#include "platform/command_interpreter.h"
#include "platform/platform.h"
#include "platform/real_machine.h"
#include "simulate_build.h"
#include "simulate_fixture.h"

namespace {

// Sets an inode flag of a file or directory (immutable, append-only), which
// binds root too, and clears it again.
class InodeFlag {
public:
    InodeFlag(const fs::path& path, int flag) : path_(path), flag_(flag) { set_ = SetFlag(true); }
    ~InodeFlag() {
        if (set_) SetFlag(false);
    }
    InodeFlag(const InodeFlag&) = delete;
    InodeFlag& operator=(const InodeFlag&) = delete;
    /// False where the system does not let this test set the flag.
    bool Set() const { return set_; }

private:
    bool SetFlag(bool on) {
        const int descriptor = open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0) return false;
        int flags = 0;
        bool done = ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? flags | flag_ : flags & ~flag_;
        done = done && ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
        close(descriptor);
        return done;
    }

    fs::path path_;
    int flag_;
    bool set_ = false;
};

// Users of no account, for trees of several owners.
constexpr uid_t kRunnerUser = 64001;
constexpr uid_t kOtherUser = 64002;

void GiveTo(const fs::path& path, uid_t user) { ASSERT_EQ(lchown(path.c_str(), user, user), 0) << path; }

// A program that writes into a FIFO and waits, in its open, for a reader.
// Whoever opens the FIFO for reading lets it go on; its end then goes unread.
class WaitingWriter {
public:
    explicit WaitingWriter(const fs::path& fifo) : fifo_(fifo) {
        thread_ = std::thread([this] {
            thread_id_ = static_cast<pid_t>(syscall(SYS_gettid));
            const int descriptor = open(fifo_.c_str(), O_WRONLY | O_CLOEXEC);
            opened_ = true;
            if (descriptor >= 0) close(descriptor);
        });
        // Until it waits in its open, nothing could have let it go.
        for (int i = 0; i < 1000 && !WaitsInOpen(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~WaitingWriter() {
        const int reader = open(fifo_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        thread_.join();
        if (reader >= 0) close(reader);
    }
    WaitingWriter(const WaitingWriter&) = delete;
    WaitingWriter& operator=(const WaitingWriter&) = delete;
    /// True while nobody has opened the FIFO for reading.
    bool StillWaiting() const { return !opened_; }

private:
    bool WaitsInOpen() const {
        const pid_t thread = thread_id_;
        if (thread == 0) return false;
        std::ifstream in("/proc/self/task/" + std::to_string(thread) + "/syscall");
        long number = -1;
        return (in >> number) && number == SYS_openat;
    }

    fs::path fifo_;
    std::atomic<pid_t> thread_id_{0};
    std::atomic<bool> opened_{false};
    std::thread thread_;
};

// The access time of a file, in nanoseconds.
long long AccessTime(const fs::path& path) {
    struct stat info = {};
    if (stat(path.c_str(), &info) != 0) return -1;
    return static_cast<long long>(info.st_atim.tv_sec) * 1000000000 + info.st_atim.tv_nsec;
}

// Sets the access time two days back, where every read (also under
// relatime) moves it.
void MakeAccessTimeOld(const fs::path& path) {
    struct timespec times[2] = {};
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= 2 * 24 * 3600;
    times[1].tv_nsec = UTIME_OMIT;
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// True when reading a file moves its access time here (no noatime mount).
bool ReadsMoveAccessTimes(const fs::path& file) {
    MakeAccessTimeOld(file);
    const long long before = AccessTime(file);
    ScratchDirectory::BytesOf(file);
    return AccessTime(file) != before;
}

// What the runner writes on standard error when it cannot open its log.
std::string LogRefusalLine(const std::string& logPath, int error) {
    return "Ostmerrow: the run log " + logPath +
           " cannot be opened, the run goes on without it: " + platform::ErrorText(error) + " (error " +
           std::to_string(error) + ")\n";
}

TEST_F(SimulateTest, AnUnchangeableLogAndAnExecutionDirectoryTheRunCannotWriteAreAsOnTheSystem) {
    WriteFile("fw/update.txt", "update\n");
    WriteFile("Ostmerrow.log", "older runs\n");
    WriteArgFile("{dir}/fw", {"0 000 " + CommandEndingWith(0)});
    {
        const InodeFlag log(JobDir() / "Ostmerrow.log", FS_IMMUTABLE_FL);
        if (!log.Set()) GTEST_SKIP() << "the immutable flag cannot be set here";
        const JsonValue report = ExpectSimulatedAsRun("", "{dir} {dir}/gf.arg", "gf.arg");
        EXPECT_EQ(report["runs"].items[0]["log"].text, "");
    }
    fs::remove(JobDir() / "Ostmerrow.log");
    fs::remove(JobDir() / "update.txt");

    fs::create_directories(JobDir() / "exec");
    WriteArgFile("{dir}/fw", {"0 000 " + CommandEndingWith(0)}, "exec/gf.arg");
    const InodeFlag exec(JobDir() / "exec", FS_IMMUTABLE_FL);
    const JsonValue report =
        ExpectSimulatedAsRun("", "{dir}/exec {dir}/exec/gf.arg", "exec/gf.arg", "exec/Ostmerrow.log");
    EXPECT_EQ(report["runs"].items[0]["log"].text, "");
    EXPECT_FALSE(Exists("exec/update.txt"));
}

// The execution directory named through a link: the copies and the cleanup's
// deletes name the same files, however the path to them is spelt.
TEST_F(SimulateTest, AnExecutionDirectoryNamedThroughALinkHoldsTheSameFiles) {
    WriteFile("fw/update.txt", "update\n");
    fs::create_directories(JobDir() / "real");
    fs::create_directory_symlink(JobDir() / "real", JobDir() / "link");
    WriteArgFile("{dir}/fw", {"0 000 " + CommandEndingWith(0)}, "real/gf.arg");
    const JsonValue report =
        ExpectSimulatedAsRun("", "{dir}/link {dir}/link/gf.arg", "real/gf.arg", "real/Ostmerrow.log");
    EXPECT_NE(report["runs"].items[0]["log"].text.find("delete file update.txt returns 0"), std::string::npos)
        << report["runs"].items[0]["log"].text;
}

// An argument file that is no regular file: the runner fails at its mapping,
// and so does the simulation, without waiting on the pipe or reading on.
TEST_F(SimulateTest, AnArgumentFileThatIsNoRegularFileFailsAtTheMapping) {
    ASSERT_EQ(mkfifo((JobDir() / "fifo.arg").c_str(), 0666), 0);
    for (const std::string& file :
         {std::string("/dev/zero"), std::string("/proc/self/status"), (JobDir() / "fifo.arg").string()}) {
        SCOPED_TRACE(file);
        fs::remove(JobDir() / "Ostmerrow.log");
        const JsonValue report = ExpectSimulatedAsRun("", "{dir} " + file, "");
        EXPECT_NE(report["runs"].items[0]["log"].text.find("ERROR 22 creating file map"), std::string::npos)
            << report["runs"].items[0]["log"].text;
    }
}

// A simulation beside the job changes nothing there: it takes no lock on the
// argument file (a runner starting then would be refused with 11), opens no
// FIFO (a link to one stands where a copy goes; opening it would let its
// waiting writer go on, and that writer's data would be lost), and reads the
// argument file, the update and its directory without moving their access
// times.
TEST_F(SimulateTest, ASimulationTakesNoLockOpensNoFifoAndMovesNoAccessTime) {
    WriteFile("fw/update.txt", "update\n");
    WriteFile("fw/other.txt", "other\n");
    WriteArgFile("{dir}/fw", {"0 000 " + CommandEndingWith(0)});
    ASSERT_EQ(mkfifo((JobDir() / "pipe").c_str(), 0666), 0);
    fs::create_symlink(JobDir() / "pipe", JobDir() / "other.txt");
    const WaitingWriter writer(JobDir() / "pipe");
    ASSERT_TRUE(writer.StillWaiting());
    WriteFile("control.txt", "control\n");
    const bool readsMoveAccessTimes = ReadsMoveAccessTimes(JobDir() / "control.txt");
    const std::vector<fs::path> read = {JobDir() / "gf.arg", JobDir() / "fw", JobDir() / "fw" / "update.txt"};
    for (const fs::path& path : read) MakeAccessTimeOld(path);
    std::map<fs::path, long long> accessTimes;
    for (const fs::path& path : read) accessTimes[path] = AccessTime(path);

    const std::string record = (JobDir().parent_path() / "locks.txt").string();
    startedThrough_ = "LD_PRELOAD=" + std::string(OSTMERROW_LOCK_RECORDER) + " OSTMERROW_LOCK_RECORD=" + record +
                      " ASAN_OPTIONS=\"$ASAN_OPTIONS:verify_asan_link_order=0\" ";
    const JsonValue report = Simulate("", Expand("{dir} {dir}/gf.arg"));
    ASSERT_EQ(report["runs"].items.size(), 1u);
    EXPECT_NE(report["runs"].items[0]["log"].text.find("delete file other.txt returns 0"), std::string::npos)
        << report["runs"].items[0]["log"].text;

    EXPECT_EQ(ScratchDirectory::BytesOf(record), "");
    EXPECT_TRUE(writer.StillWaiting());
    if (readsMoveAccessTimes) {
        for (const fs::path& path : read) EXPECT_EQ(AccessTime(path), accessTimes[path]) << path;
    }
    // The recorder notes the locks of a program that takes them.
    const Run real = RunProgram(startedThrough_ + ProgramPath(), Expand("{dir} {dir}/gf.arg"));
    EXPECT_NE(ScratchDirectory::BytesOf(record).find("flock " + (JobDir() / "gf.arg").string()), std::string::npos)
        << real.errors;
}

// An append-only file opens for appending only: the runner cannot open an
// append-only argument file for writing, nor write a staged copy from its
// start over an append-only file; the simulation says the same.
TEST_F(SimulateTest, AppendOnlyFilesAreRefusedAsTheRunnerIsRefused) {
    WriteFile("fw/update.txt", "update\n");
    WriteArgFile("{dir}/fw", {"0 000 " + CommandEndingWith(0)});
    {
        const InodeFlag appendOnly(JobDir() / "gf.arg", FS_APPEND_FL);
        if (!appendOnly.Set()) GTEST_SKIP() << "the append-only flag cannot be set here";
        const JsonValue report = ExpectSimulatedAsRun("", "{dir} {dir}/gf.arg", "");
        EXPECT_NE(report["runs"].items[0]["log"].text.find("open returned error 1\n"), std::string::npos)
            << report["runs"].items[0]["log"].text;
    }
    fs::remove(JobDir() / "Ostmerrow.log");
    WriteFile("update.txt", "a stale copy\n");
    const InodeFlag appendOnly(JobDir() / "update.txt", FS_APPEND_FL);
    ASSERT_TRUE(appendOnly.Set());
    const JsonValue report = ExpectSimulatedAsRun("", "{dir} {dir}/gf.arg", "gf.arg");
    const std::string log = report["runs"].items[0]["log"].text;
    EXPECT_NE(log.find("ERROR 5 copying file " + (JobDir() / "update.txt").string()), std::string::npos) << log;
    EXPECT_NE(log.find("Keep update.txt, this run did not stage it"), std::string::npos) << log;
}

// A command line longer than the system hands to a program it starts: the
// interpreter does not start, the runner logs why (E2BIG) and goes on.
TEST_F(SimulateTest, ACommandLinePastTheSystemsLimitDoesNotStart) {
    const std::size_t limit = platform::InterpreterOfThisSystem().lineLimit;
    const std::string overlong = CommandEndingWith(0) + " #" + std::string(limit, 'x');
    WriteArgFile("{dir}/fw", {"0 000 " + overlong, "0 000 " + CommandEndingWith(3)});
    fs::create_directories(JobDir() / "fw");
    const JsonValue report =
        ExpectSimulatedAsRun("--code \"" + CommandEndingWith(3) + "=3\"", "{dir} {dir}/gf.arg", "gf.arg");
    const std::string log = report["runs"].items[0]["log"].text;
    EXPECT_NE(log.find("... returned -1, errno " + std::to_string(E2BIG) + "\n"), std::string::npos);
    EXPECT_NE(log.find(" . . . returned 3\n"), std::string::npos);
}

// FWPATH names the execution directory through a bind mount, another path
// to the same directory: the run's new log is among its files, and every
// file is its own source, as the runner finds them.
TEST_F(SimulateTest, FwPathIsTheExecutionDirectoryByIdentityNotByPath) {
    fs::create_directories(JobDir() / "exec");
    fs::create_directories(JobDir() / "mounted");
    WriteFile("exec/update.txt", "update\n");
    WriteArgFile("{dir}/mounted", {"0 000 " + CommandEndingWith(0)}, "exec/gf.arg");
    if (mount((JobDir() / "exec").c_str(), (JobDir() / "mounted").c_str(), nullptr, MS_BIND, nullptr) != 0) {
        GTEST_SKIP() << "a bind mount cannot be made here";
    }
    const JsonValue report =
        ExpectSimulatedAsRun("", "{dir}/exec {dir}/exec/gf.arg", "exec/gf.arg", "exec/Ostmerrow.log");
    umount2((JobDir() / "mounted").c_str(), MNT_DETACH);
    const std::string log = report["runs"].items[0]["log"].text;
    EXPECT_NE(log.find("NumberOfFiles : 3\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Keep Ostmerrow.log, it is the source file itself"), std::string::npos) << log;
}

// The cleanup deletes a staged copy as the system lets the runner's user:
// not in a directory that user cannot write (13), nor another user's file in
// a sticky directory of a third (1), though the copy could write it.
TEST_F(SimulateTest, TheCleanupsDeletesAreRefusedAsTheRunnersAre) {
    const std::optional<std::string> asRunner = AsUserOtherThanRoot(kRunnerUser);
    if (geteuid() != 0 || !asRunner) GTEST_SKIP() << "needs root and setpriv to make a tree of several owners";
    startedThrough_ = *asRunner;
    struct Case {
        const char* name;
        std::uint32_t directoryMode;
        uid_t directoryOwner;
        uid_t stagedOwner;
        const char* deleted;
    };
    const Case cases[] = {
        {"unwritable", 0755, 0, kRunnerUser, "delete file update.txt returns 13\n"},
        {"sticky", 01777, kOtherUser + 1, kOtherUser, "delete file update.txt returns 1\n"},
    };
    WriteFile("fw/update.txt", "update\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path exec = JobDir() / c.name;
        WriteFile(std::string(c.name) + "/update.txt", "a stale copy\n");
        fs::permissions(exec / "update.txt", static_cast<fs::perms>(0666));
        GiveTo(exec / "update.txt", c.stagedOwner);
        WriteArgFile("{dir}/fw", {"0 000 " + CommandEndingWith(0)}, std::string(c.name) + "/gf.arg");
        GiveTo(exec / "gf.arg", kRunnerUser);
        WriteFile(std::string(c.name) + "/Ostmerrow.log", "");
        GiveTo(exec / "Ostmerrow.log", kRunnerUser);
        GiveTo(exec, c.directoryOwner);
        fs::permissions(exec, static_cast<fs::perms>(c.directoryMode));
        const std::string words = exec.string() + " " + (exec / "gf.arg").string();
        const JsonValue report =
            ExpectSimulatedAsRun("", words, std::string(c.name) + "/gf.arg", std::string(c.name) + "/Ostmerrow.log");
        const std::string log = report["runs"].items[0]["log"].text;
        EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
        EXPECT_NE(log.find(c.deleted), std::string::npos) << log;
    }
}

// CopyAgent writes the file the agent's program path names, through a link:
// a read-only program there is refused with 5, by the runner and the
// simulation, for root, which opens it and finds it read-only, and for a
// user the open refuses.
TEST_F(SimulateTest, AnAgentCopyOntoALinkToAReadOnlyProgramIsRefused) {
    std::vector<std::string> users = {std::string()};
    const std::optional<std::string> asRunner = AsUserOtherThanRoot(kRunnerUser);
    if (geteuid() == 0 && asRunner) users.push_back(*asRunner);
    InstallAgent();
    StartAgentNow();
    WriteFile("agent/program.exe", "old agent\n");
    fs::permissions(JobDir() / "agent" / "program.exe", fs::perms::owner_read | fs::perms::group_read);
    const fs::path link = JobDir() / "agent" / "link.exe";
    fs::create_symlink(JobDir() / "agent" / "program.exe", link);
    SetAgentProgramPath(link.string());
    WriteFile("fw/newagent.exe", "new agent\n");
    for (const std::string& user : users) {
        SCOPED_TRACE(user.empty() ? "as the test's user" : user);
        startedThrough_ = user;
        fs::remove(JobDir() / "Ostmerrow.log");
        WriteArgFile("{dir}/fw", {"0 000 flag CopyAgent {dir}/fw/newagent.exe"});
        LetAnyUserRunTheJob(JobDir(), JobDir() / "gf.arg");
        const JsonValue report =
            ExpectSimulatedAsRun("--service running --service-binary " + link.string(), "{dir} {dir}/gf.arg", "gf.arg");
        EXPECT_NE(report["runs"].items[0]["log"].text.find(" . . . returned 5\n"), std::string::npos)
            << report["runs"].items[0]["log"].text;
        EXPECT_EQ(ReadFile("agent/program.exe"), "old agent\n");
    }
}

// Links that lead nowhere, at agent/link.exe of the job directory (any user
// may write agent/), and what an open that follows them and creates the file
// meets: the file made where the link leads, a relative target taken from the
// link's own directory and every link of a chain followed, or the error there.
// target/ may be written by any user, locked/ by root alone; plain.txt is a
// file.
class DanglingLinkTest : public SimulateTest {
protected:
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> links;  ///< name in agent/, and what it holds
        int error;
        const char* made;          ///< the file made, below the job directory; null when none
        bool boundByPermissions;   ///< for a user the permissions bind only
    };
    static const std::vector<Case>& Cases() {
        static const std::vector<Case> cases = {
            {"into a missing directory", {{"link.exe", "{dir}/nowhere/program.exe"}}, ENOENT, nullptr, false},
            {"into a directory that may be written", {{"link.exe", "{dir}/target/absolute.exe"}}, 0,
             "target/absolute.exe", false},
            {"relative to its own directory", {{"link.exe", "../target/relative.exe"}}, 0, "target/relative.exe",
             false},
            {"through a chain into a missing directory",
             {{"link.exe", "hop.exe"}, {"hop.exe", "../nowhere/chained.exe"}}, ENOENT, nullptr, false},
            {"to a name ending in a slash", {{"link.exe", "../target/folder/"}}, EISDIR, nullptr, false},
            {"to a file's name ending in a slash", {{"link.exe", "../plain.txt/"}}, EISDIR, nullptr, false},
            {"in a loop", {{"link.exe", "loop.exe"}, {"loop.exe", "link.exe"}}, ELOOP, nullptr, false},
            {"into a directory the user may not write", {{"link.exe", "{dir}/locked/program.exe"}}, EACCES, nullptr,
             true},
        };
        return cases;
    }

    fs::path Link() const { return JobDir() / "agent" / "link.exe"; }

    void MakeTree() const {
        for (const char* directory : {"agent", "target", "locked"}) fs::create_directories(JobDir() / directory);
        WriteFile("plain.txt", "plain\n");
        fs::permissions(JobDir() / "agent", fs::perms::all);
        fs::permissions(JobDir() / "target", fs::perms::all);
        fs::permissions(JobDir() / "locked", static_cast<fs::perms>(0555));
    }

    void MakeLinks(const Case& c) const {
        for (const auto& [name, target] : c.links) {
            fs::remove(JobDir() / "agent" / name);
            fs::create_symlink(Expand(target), JobDir() / "agent" / name);
        }
    }

    void RemoveLinks(const Case& c) const {
        for (const auto& link : c.links) fs::remove(JobDir() / "agent" / link.first);
        if (c.made != nullptr) fs::remove(JobDir() / c.made);
    }
};

// CopyAgent writes through a link that leads nowhere where the link leads:
// the runner's copy fails or makes the file there, and the simulation says
// the same.
TEST_F(DanglingLinkTest, AnAgentCopyThroughALinkThatLeadsNowhereWritesWhereItLeads) {
    const std::optional<std::string> boundUser = AsUserOtherThanRoot(kRunnerUser);
    InstallAgent();
    StartAgentNow();
    MakeTree();
    SetAgentProgramPath(Link().string());
    WriteFile("fw/newagent.exe", "new agent\n");
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.what);
        if (c.boundByPermissions && !boundUser) continue;
        startedThrough_ = c.boundByPermissions ? *boundUser : std::string();
        MakeLinks(c);
        fs::remove(JobDir() / "Ostmerrow.log");
        WriteArgFile("{dir}/fw", {"0 000 flag CopyAgent {dir}/fw/newagent.exe"});
        LetAnyUserRunTheJob(JobDir(), JobDir() / "gf.arg");
        const JsonValue report = ExpectSimulatedAsRun("--service running --service-binary " + Link().string(),
                                                      "{dir} {dir}/gf.arg", "gf.arg");
        const std::string log = report["runs"].items[0]["log"].text;
        EXPECT_NE(log.find(" . . . returned " + std::to_string(c.error) + "\n"), std::string::npos) << log;
        if (c.made != nullptr) {
            EXPECT_EQ(ReadFile(c.made), "new agent\n");
        }
        RemoveLinks(c);
    }
    EXPECT_FALSE(fs::exists(JobDir() / "nowhere"));
    EXPECT_TRUE(fs::is_empty(JobDir() / "locked"));
    EXPECT_TRUE(fs::is_empty(JobDir() / "target"));
}

// A stream opened for writing through such a link, which the runner does
// not open itself: the prediction the simulator takes from the host layer is
// held to what the layer's own open meets.
TEST_F(DanglingLinkTest, AStreamWrittenThroughALinkThatLeadsNowhereIsPredictedAsItOpens) {
    MakeTree();
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.what);
        if (c.boundByPermissions && geteuid() == 0) continue;
        MakeLinks(c);
        const int predicted = platform::real::WriteOpenRefusal(Link().c_str());
        std::FILE* stream = platform::OpenFileStream(Link().c_str(), "wb");
        const int error = stream != nullptr ? 0 : errno;
        if (stream != nullptr) std::fclose(stream);
        EXPECT_EQ(predicted, error);
        EXPECT_EQ(error, c.error);
        if (c.made != nullptr) {
            EXPECT_TRUE(Exists(c.made));
        }
        RemoveLinks(c);
    }
}

// A link where a staged copy goes is replaced by the copy, wherever it
// points: to a directory, to a FIFO (which is never opened); and a file that
// shares its bytes through a second hard link is copied without error.
TEST_F(SimulateTest, ALinkInTheCopysWayIsReplacedAsTheRunnerReplacesIt) {
    for (const char* name : {"update.txt", "piped.txt", "linked.txt"}) WriteFile(std::string("fw/") + name, "new\n");
    fs::create_directories(JobDir() / "elsewhere");
    fs::create_directory_symlink(JobDir() / "elsewhere", JobDir() / "update.txt");
    ASSERT_EQ(mkfifo((JobDir() / "pipe").c_str(), 0666), 0);
    fs::create_symlink(JobDir() / "pipe", JobDir() / "piped.txt");
    WriteFile("outside.txt", "outside\n");
    fs::create_hard_link(JobDir() / "outside.txt", JobDir() / "linked.txt");
    WriteArgFile("{dir}/fw", {"0 000 " + CommandEndingWith(0)});
    const JsonValue report = ExpectSimulatedAsRun("", "{dir} {dir}/gf.arg", "gf.arg");
    const std::string log = report["runs"].items[0]["log"].text;
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    for (const char* name : {"update.txt", "piped.txt", "linked.txt"}) {
        EXPECT_NE(log.find("delete file " + std::string(name) + " returns 0"), std::string::npos) << log;
    }
}

// The runner opens its log only as a regular file with one link, never
// through a link nor waiting on it; otherwise it says so on standard error
// and runs without a log: a socket, a link that leads nowhere (nothing is
// made where it points), a FIFO and a file with a second hard link. The
// socket is run by both; for the others the simulation is held to the
// runner's answer, its line on standard error.
TEST_F(SimulateTest, ALogThatIsNoLoneRegularFileIsNotOpened) {
    WriteArgFile("{dir}/fw", {"0 000 " + CommandEndingWith(0)});
    fs::create_directories(JobDir() / "fw");
    const std::string logPath = (JobDir() / "Ostmerrow.log").string();
    {
        const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        ASSERT_LT(logPath.size(), sizeof address.sun_path);
        logPath.copy(address.sun_path, logPath.size());
        ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        const JsonValue report = ExpectSimulatedAsRun("", "{dir} {dir}/gf.arg", "gf.arg");
        close(listener);
        EXPECT_EQ(report["runs"].items[0]["log"].text, "");
    }
    struct Case {
        const char* what;
        std::function<void()> make;
        int error;
    };
    const Case cases[] = {
        {"a link that leads nowhere", [&] { fs::create_symlink(JobDir() / "nowhere" / "made.log", logPath); }, ELOOP},
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(logPath.c_str(), 0666), 0); }, ENXIO},
        {"a hard link",
         [&] {
             WriteFile("older.log", "older runs\n");
             fs::create_hard_link(JobDir() / "older.log", logPath);
         },
         EMLINK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(logPath);
        c.make();
        std::string errors;
        const JsonValue report = Simulate("--program " + ProgramPath(), Expand("{dir} {dir}/gf.arg"), &errors);
        EXPECT_EQ(report["runs"].items[0]["log"].text, "");
        EXPECT_EQ(errors, LogRefusalLine(logPath, c.error));
    }
    EXPECT_FALSE(fs::exists(JobDir() / "nowhere"));
    EXPECT_EQ(ReadFile("older.log"), "older runs\n");
}

// The runner's open of its log meets a link or a directory before the
// permissions, and anything else only after them: a FIFO, and a file with a
// second hard link, that the user may not write are refused for the
// permission. The simulation, run as a user the permissions bind, gives the
// runner's answer for each.
TEST_F(SimulateTest, ALogTheUserMayNotWriteIsRefusedInTheRunnersOrder) {
    const std::optional<std::string> asRunner = AsUserOtherThanRoot(kRunnerUser);
    if (!asRunner) GTEST_SKIP() << "needs setpriv to run as a user other than root";
    startedThrough_ = *asRunner;
    fs::create_directories(JobDir() / "fw");
    const fs::path older = JobDir() / "older.log";
    const std::string logPath = (JobDir() / "Ostmerrow.log").string();
    const auto readOnly = [](const fs::path& path) {
        fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    };
    WriteFile("older.log", "older runs\n");
    readOnly(older);
    struct Case {
        const char* what;
        std::function<void()> make;
        int error;
    };
    const Case cases[] = {
        {"a file", [&] { fs::copy_file(older, logPath); }, EACCES},
        {"a file with a second hard link", [&] { fs::create_hard_link(older, logPath); }, EACCES},
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(logPath.c_str(), 0444), 0); }, EACCES},
        {"a link to a file", [&] { fs::create_symlink(older, logPath); }, ELOOP},
        {"a directory",
         [&] {
             fs::create_directory(logPath);
             readOnly(logPath);
         },
         EISDIR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(logPath);
        c.make();
        WriteArgFile("{dir}/fw", {"0 000 " + CommandEndingWith(0)});
        LetAnyUserRunTheJob(JobDir(), JobDir() / "gf.arg");
        const std::string words = Expand("{dir} {dir}/gf.arg");
        std::string errors;
        const JsonValue report = Simulate("--program " + ProgramPath(), words, &errors);
        const Run real = RunProgram(startedThrough_ + ProgramPath(), words);
        // The runner writes no log to read a block of.
        ExpectSameRuns(report, {{"", real.exitCode, false, real.errors}}, false, "gf.arg", words + "\n");
        EXPECT_EQ(errors, LogRefusalLine(logPath, c.error));
        EXPECT_EQ(real.errors, errors);
    }
    EXPECT_EQ(ReadFile("older.log"), "older runs\n");
}

}  // namespace
