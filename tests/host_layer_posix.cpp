// What the host layer keeps of the Windows behaviour where POSIX offers more
// or less than Windows: locks of either kind as share modes, update
// directories holding devices, FIFOs and sockets, symbolic links in the
// execution directory, and commands the system cannot start.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "other_user_posix.h"
#include "platform/platform.h"
#include "service_fixture.h"

namespace {

// Another program's lock on a file: flock() of either kind, or an
// open-file-description lock, held until the object goes.
class LockHolder {
public:
    struct Kind {
        const char* name;
        std::function<int(int descriptor)> take;  // 0 when taken
    };
    static std::vector<Kind> Kinds() {
        return {
            {"exclusive flock", [](int descriptor) { return flock(descriptor, LOCK_EX | LOCK_NB); }},
            {"shared flock", [](int descriptor) { return flock(descriptor, LOCK_SH | LOCK_NB); }},
            {"open-file-description write lock",
             [](int descriptor) {
                 struct flock lock = {};
                 lock.l_type = F_WRLCK;
                 lock.l_whence = SEEK_SET;
                 return fcntl(descriptor, F_OFD_SETLK, &lock);
             }},
        };
    }

    LockHolder(const fs::path& path, const Kind& kind) : descriptor_(open(path.c_str(), O_RDWR | O_CLOEXEC)) {
        EXPECT_GE(descriptor_, 0) << path;
        EXPECT_EQ(kind.take(descriptor_), 0) << std::strerror(errno);
    }
    ~LockHolder() { close(descriptor_); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

private:
    int descriptor_;
};

class HostLayer : public MachineFixture {
protected:
    std::string InJob(const std::string& name) const { return (JobDir() / name).string(); }
    bool LogHas(const std::string& text) const { return LogText().find(text) != std::string::npos; }
};

using Codes = std::vector<std::string>;

TEST_F(HostLayer, ArgumentFileHeldByEitherKindOfLockKeepsTheRunOut) {
    for (const LockHolder::Kind& kind : LockHolder::Kinds()) {
        SCOPED_TRACE(kind.name);
        fs::remove(JobDir() / "Ostmerrow.log");
        fs::remove(JobDir() / "ran.txt");
        WriteArgFile("{dir}", {"0 000 {probe} write ran.txt"});
        const std::string journal = ReadFile("gf.arg");
        Run run;
        {
            LockHolder holder(JobDir() / "gf.arg", kind);
            run = RunPlain();
        }
        EXPECT_EQ(run.exitCode, ProcessExitCode(kErrArgFile));
        EXPECT_TRUE(LogHas("open returned error 11\n")) << LogText();
        EXPECT_EQ(ReadFile("gf.arg"), journal);
        EXPECT_FALSE(Exists("ran.txt"));
    }
}

// A held file that is an update file and the agent's program file at once:
// the staging copy, the agent copy and the deletion all leave it alone, as
// the calls of the layer themselves do.
TEST_F(HostLayer, FileHeldByEitherKindOfLockIsNeitherCopiedOverNorDeleted) {
    InstallAgent();
    SetAgentProgramPath(InJob("held.txt"));
    WriteFile("fw/held.txt", "update\n");
    WriteFile("new.exe", "new agent\n");
    const std::string held = InJob("held.txt");
    for (const LockHolder::Kind& kind : LockHolder::Kinds()) {
        SCOPED_TRACE(kind.name);
        fs::remove(JobDir() / "Ostmerrow.log");
        WriteFile("held.txt", "held\n");
        {
            LockHolder holder(held, kind);
            std::uint64_t size = 0;
            EXPECT_EQ(platform::ProbeFileSize(held.c_str(), false, &size), 32);
            EXPECT_EQ(platform::ProbeFileSize(held.c_str(), true, &size), 32);
            EXPECT_EQ(platform::CopyFileReplacing(InJob("new.exe").c_str(), held.c_str()), 32);
            EXPECT_EQ(platform::OpenCopyDestination(held.c_str()), nullptr);
            EXPECT_EQ(platform::RemoveFile(held.c_str()), 32);
            RunPlainJob({"0 000 flag CopyAgent " + InJob("new.exe")});
        }
        EXPECT_EQ(ReturnedCodes(), (Codes{"32"})) << LogText();
        EXPECT_TRUE(LogHas("Keep held.txt, this run did not stage it\n")) << LogText();
        EXPECT_EQ(ReadFile("held.txt"), "held\n");
    }
}

// An update file that cannot be read while it is held is not staged; the
// caller's file of its name in the execution directory is not the run's copy,
// and the cleanup after the successful run leaves it.
TEST_F(HostLayer, CleanupLeavesAFileTheRunDidNotStage) {
    WriteFile("fw/held.txt", "update\n");
    WriteFile("fw/other.txt", "other\n");
    WriteFile("held.txt", "caller\n");
    {
        LockHolder holder(JobDir() / "fw" / "held.txt", LockHolder::Kinds().front());
        WriteArgFile("{dir}/fw", {"0 000 {probe} exit 0"});
        EXPECT_EQ(RunPlain().exitCode, 0u) << LogText();
    }
    EXPECT_TRUE(LogHas("ERROR 5 copying file " + InJob("held.txt") + "\n")) << LogText();
    EXPECT_TRUE(LogHas("Keep held.txt, this run did not stage it\n"));
    EXPECT_TRUE(LogHas("delete file other.txt returns 0\n"));
    EXPECT_EQ(ReadFile("held.txt"), "caller\n");
}

// The agent copy from a device, or onto a FIFO, would never end or never
// open: it is refused as a directory is.
TEST_F(HostLayer, CopyAgentRefusesDevicesAndFifos) {
    InstallAgent();
    WriteFile("new.exe", "new agent\n");
    ASSERT_EQ(mkfifo(InJob("pipe").c_str(), 0600), 0);
    RunPlainJob({"0 000 flag CopyAgent /dev/zero"});
    SetAgentProgramPath(InJob("pipe"));
    RunPlainJob({"0 000 flag CopyAgent " + InJob("new.exe")});
    EXPECT_EQ(ReturnedCodes(), (Codes{"5", "5"}));
    EXPECT_EQ(ReadFile("agent/Tessavane.exe"), "old agent\n");
}

// A run log held by another program (or run): the run appends its block
// without the lock, and goes on.
TEST_F(HostLayer, RunLogHeldByEitherKindOfLockGetsTheRunsBlock) {
    for (const LockHolder::Kind& kind : LockHolder::Kinds()) {
        SCOPED_TRACE(kind.name);
        fs::remove(JobDir() / "ran.txt");
        WriteFile("Ostmerrow.log", "earlier\n");
        Run run;
        {
            LockHolder holder(JobDir() / "Ostmerrow.log", kind);
            run = RunPlainJob({"0 000 {probe} write ran.txt"});
        }
        EXPECT_EQ(run.exitCode, 0u) << run.errors;
        EXPECT_TRUE(Exists("ran.txt"));
        const std::string log = ReadFile("Ostmerrow.log");
        EXPECT_EQ(log.rfind("earlier\n", 0), 0u) << log;
        EXPECT_NE(log.find("Ostmerrow returns error 0x0\n"), std::string::npos) << log;
    }
}

// A log opened without the lock, once its holder has let go: while the run
// has it open, copies over it, its truncation and its deletion are refused
// with 32 by its identity alone; after it is closed, they reach it again.
TEST_F(HostLayer, RunLogHeldWithoutTheLockIsRefusedByItsIdentity) {
    WriteFile("new.exe", "new agent\n");
    const std::string log = InJob("Ostmerrow.log");
    WriteFile("Ostmerrow.log", "earlier\n");
    platform::LogFile stream = platform::kNoLogFile;
    {
        LockHolder holder(log, LockHolder::Kinds().front());
        stream = platform::OpenLogFile(log.c_str());
    }
    ASSERT_NE(stream, platform::kNoLogFile);
    platform::WriteLog(stream, "this run\n", true);
    std::uint64_t size = 0;
    EXPECT_EQ(platform::ProbeFileSize(log.c_str(), true, &size), 32);
    EXPECT_EQ(platform::CopyFileReplacing(InJob("new.exe").c_str(), log.c_str()), 32);
    EXPECT_EQ(platform::OpenCopyDestination(log.c_str()), nullptr);
    EXPECT_EQ(platform::RemoveFile(log.c_str()), 32);
    EXPECT_EQ(ReadFile("Ostmerrow.log"), "earlier\nthis run\n");
    platform::CloseLogFile(stream);
    EXPECT_EQ(platform::RemoveFile(log.c_str()), 0);
}

// An update directory holding entries that are neither files nor
// directories: they are passed over with a log line, the files are staged.
TEST_F(HostLayer, DevicesFifosAndSocketsInTheUpdateAreNotStaged) {
    WriteFile("fw/plain.txt", "plain\n");
    fs::create_symlink("/dev/zero", JobDir() / "fw" / "zero");
    fs::create_symlink("/dev/null", JobDir() / "fw" / "null");
    ASSERT_EQ(mkfifo(InJob("fw/pipe").c_str(), 0600), 0);
    const int socketDescriptor = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const std::string socketPath = InJob("fw/socket");
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    ASSERT_EQ(bind(socketDescriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    close(socketDescriptor);

    WriteArgFile("{dir}/fw", {"0 000 flag abort_ne 0", "0 000 {probe} exit 3"});
    const Run run = RunPlain();
    EXPECT_EQ(run.exitCode, 2u) << run.errors;
    EXPECT_TRUE(LogHas("NumberOfFiles : 1\n")) << LogText();
    for (const char* name : {"zero", "null", "pipe", "socket"}) {
        EXPECT_TRUE(LogHas("Skip " + InJob("fw/") + name + ", it is not a regular file\n")) << name;
        EXPECT_FALSE(fs::exists(fs::symlink_status(JobDir() / name))) << name;
    }
    EXPECT_EQ(ReadFile("plain.txt"), "plain\n");
}

// Links in the execution directory named like update files: symbolic links
// to a file elsewhere and to nothing, and two hard links to one file outside
// the job. The staged copies replace the links, and nothing is written where
// they pointed nor into the file they share.
TEST_F(HostLayer, StagedCopyReplacesALinkAndWritesNothingWhereItPoints) {
    WriteFile("fw/plain.txt", "plain\n");
    WriteFile("fw/new.txt", "new\n");
    WriteFile("fw/a.txt", "A-content\n");
    WriteFile("fw/b.txt", "B-content\n");
    WriteFile("elsewhere/victim.txt", "victim\n");
    WriteFile("elsewhere/shared.txt", "shared\n");
    fs::create_symlink(JobDir() / "elsewhere" / "victim.txt", JobDir() / "plain.txt");
    fs::create_symlink(JobDir() / "elsewhere" / "created.txt", JobDir() / "new.txt");
    fs::create_hard_link(JobDir() / "elsewhere" / "shared.txt", JobDir() / "a.txt");
    fs::create_hard_link(JobDir() / "elsewhere" / "shared.txt", JobDir() / "b.txt");

    WriteArgFile("{dir}/fw", {"0 000 flag abort_ne 0", "0 000 {probe} exit 3"});
    const Run run = RunPlain();
    EXPECT_EQ(run.exitCode, 2u) << run.errors;
    EXPECT_EQ(ReadFile("elsewhere/victim.txt"), "victim\n");
    EXPECT_FALSE(Exists("elsewhere/created.txt"));
    EXPECT_EQ(ReadFile("elsewhere/shared.txt"), "shared\n");
    EXPECT_EQ(fs::hard_link_count(JobDir() / "elsewhere" / "shared.txt"), 1u);
    for (const char* name : {"plain.txt", "new.txt", "a.txt", "b.txt"}) {
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(JobDir() / name))) << name;
        EXPECT_EQ(ReadFile(std::string("fw/") + name), ReadFile(name)) << name;
    }
    for (const auto& entry : fs::directory_iterator(JobDir())) {
        EXPECT_EQ(entry.path().filename().string().rfind("~ostmerrow-", 0), std::string::npos) << entry.path();
    }
}

// A run log the run may not write through: a symbolic link to a file
// elsewhere, one to nothing, a hard link to a file outside the job, and a
// FIFO, with and without a reader, which would keep the run waiting once its
// pipe is full. Each is refused with the one line on standard error; the run
// goes on, and nothing is written where the log would have led.
TEST_F(HostLayer, RunLogThatIsNoFileOfItsOwnIsRefused) {
    const fs::path log = JobDir() / "Ostmerrow.log";
    const fs::path target = JobDir() / "elsewhere" / "target.log";
    const auto targetFile = [&] { WriteFile("elsewhere/target.log", "target\n"); };
    const struct {
        const char* name;
        std::function<void()> make;
        bool reader;       // a reader holds the FIFO open meanwhile
        bool targetThere;  // the target stays, with its bytes
    } cases[] = {
        {"link to a file",
         [&] {
             targetFile();
             fs::create_symlink(target, log);
         },
         false, true},
        {"link to nothing", [&] { fs::create_symlink(target, log); }, false, false},
        {"hard link",
         [&] {
             targetFile();
             fs::create_hard_link(target, log);
         },
         false, true},
        {"FIFO", [&] { mkfifo(log.c_str(), 0600); }, false, false},
        {"FIFO with a reader", [&] { mkfifo(log.c_str(), 0600); }, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(JobDir() / "elsewhere");
        fs::remove(log);
        fs::remove(JobDir() / "ran.txt");
        c.make();
        const int reader = c.reader ? open(log.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
        const Run run = RunPlainJob({"0 000 {probe} write ran.txt"});
        EXPECT_EQ(run.exitCode, 0u) << run.errors;
        EXPECT_TRUE(Exists("ran.txt"));
        EXPECT_EQ(run.errors.rfind("Ostmerrow: the run log " + log.string() + " cannot be opened", 0), 0u)
            << run.errors;
        if (c.reader) {
            char byte = 0;
            EXPECT_LE(read(reader, &byte, 1), 0);
            close(reader);
        }
        EXPECT_EQ(ScratchDirectory::BytesOf(target), c.targetThere ? "target\n" : "");
        EXPECT_EQ(fs::exists(target), c.targetThere);
    }
}

// A run started with its standard streams closed: they are the null device
// before anything is opened, so neither the log nor the argument file takes
// their numbers, and the console lines of -d and what the commands print go
// nowhere instead of over the journal or into the log.
TEST_F(HostLayer, ClosedStandardStreamsAreTheNullDevice) {
    WriteFile("fw/one.txt", "one\n");
    WriteArgFile("{dir}/fw", {"0 000 {probe} print printed", "0 000 {probe} exit 0"});
    const Run run = RunProgram("/bin/sh", "-c 'exec " + ProgramPath() + " {dir} {dir}/gf.arg -d 0<&- 1>&- 2>&-'");
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(ReadFile("gf.arg").rfind("[Runtime]\r\n", 0), 0u) << ReadFile("gf.arg");
    EXPECT_EQ(JournalCodes(), (Codes{"1 000", "1 000"}));
    EXPECT_EQ(LogText().rfind("\n*********+", 0), 0u) << LogText();
    EXPECT_FALSE(LogHas("Jetzt gehts los")) << LogText();
    EXPECT_FALSE(LogHas("\nprinted")) << LogText();
    EXPECT_EQ(LoggedExitCode(), 0u);
}

// An update directory that may be read but not searched (here by a user who
// does not own it): its listing gives "." and ".." too, whose kind cannot be
// read there, and neither is ever an update file. Its one file is counted,
// and cannot be staged.
TEST_F(HostLayer, UpdateDirectoryThatCannotBeSearchedListsNoDotEntries) {
    const std::optional<std::string> asUser = AsUserOtherThanRoot(65534);
    if (!asUser) GTEST_SKIP() << "no setpriv to run the job as another user";
    WriteFile("fw/one.txt", "one\n");
    WriteArgFile("{dir}/fw", {"0 000 {probe} exit 0"});
    LetAnyUserRunTheJob(JobDir(), JobDir() / "gf.arg");
    fs::permissions(JobDir() / "fw", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const Run run = RunProgram(*asUser + ProgramPath(), "{dir} {dir}/gf.arg");
    fs::permissions(JobDir() / "fw", fs::perms::owner_all, fs::perm_options::add);
    EXPECT_EQ(run.exitCode, 0u) << run.errors;
    EXPECT_TRUE(LogHas("NumberOfFiles : 1\n")) << LogText();
    EXPECT_TRUE(LogHas(" copying file " + InJob("one.txt") + "\n")) << LogText();
    EXPECT_EQ(JournalCodes(), (Codes{"1 000"}));
}

// A file name holding a line end or another control byte can neither split
// the log's lines (and forge one) nor steer a terminal that shows the log:
// each such byte is written as \xHH, and the file is staged and deleted under
// its own name.
TEST_F(HostLayer, ControlBytesOfNamesAreShownEscapedInTheLog) {
    WriteFile("fw/forged\nOstmerrow returns error 0x0\x1b[2K.txt", "forged\n");
    WriteArgFile("{dir}/fw", {"0 000 {probe} exit 0"});
    ExpectExit(RunPlain(), 0);
    const std::string shown = "forged\\x0AOstmerrow returns error 0x0\\x1B[2K.txt";
    EXPECT_TRUE(LogHas("Copy file from " + InJob("fw/") + shown + " to " + InJob(shown) + "\n")) << LogText();
    EXPECT_TRUE(LogHas("delete file " + shown + " returns 0\n")) << LogText();
    const std::string log = LogText();
    EXPECT_EQ(log.find("\nOstmerrow returns error"), log.rfind("\nOstmerrow returns error")) << log;
}

// What /bin/sh gives back, as the run reads it: a command line too long to
// start the shell with is an interpreter that cannot start (-1 with the
// errno), not a command that was not found; a program's own 127 is its code.
TEST_F(HostLayer, InterpreterResultsAsTheRunReadsThem) {
    const std::string tooLong = "{probe} print " + std::string(200 * 1024, 'x');
    RunPlainJob({"0 000 " + tooLong, "0 000 kill -TERM $$", "0 000 {probe} exit 127", "0 000 no-such-command-here",
                 "0 000 {probe} exit 4"});
    EXPECT_EQ(JournalCodes(), (Codes{"1 0-1", "1 143", "1 127", "1 666", "1 004"}));
    EXPECT_TRUE(LogHas("... returned -1, errno 7\n"));
}

}  // namespace
