// The simulator against the host runner where the outcome depends on the
// host's own files: what the user may not write, directories named through a
// link, and argument files that are no regular files.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "simulate_build.h"
#include "simulate_fixture.h"

namespace {

// Keeps a file or directory from every change, as the system keeps it (the
// immutable flag, which binds root too), and lets it go again.
class Unchangeable {
public:
    explicit Unchangeable(const fs::path& path) : path_(path) { set_ = SetFlag(true); }
    ~Unchangeable() {
        if (set_) SetFlag(false);
    }
    Unchangeable(const Unchangeable&) = delete;
    Unchangeable& operator=(const Unchangeable&) = delete;
    /// False where the system does not let this test set the flag.
    bool Set() const { return set_; }

private:
    bool SetFlag(bool on) {
        const int descriptor = open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0) return false;
        int flags = 0;
        bool done = ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = done && ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
        close(descriptor);
        return done;
    }

    fs::path path_;
    bool set_ = false;
};

TEST_F(SimulateTest, AnUnchangeableLogAndAnExecutionDirectoryTheRunCannotWriteAreAsOnTheSystem) {
    WriteFile("fw/update.txt", "update\n");
    WriteFile("Ostmerrow.log", "older runs\n");
    WriteArgFile("{dir}/fw", {"0 000 " + CommandEndingWith(0)});
    {
        const Unchangeable log(JobDir() / "Ostmerrow.log");
        if (!log.Set()) GTEST_SKIP() << "the immutable flag cannot be set here";
        const JsonValue report = ExpectSimulatedAsRun("", "{dir} {dir}/gf.arg", "gf.arg");
        EXPECT_EQ(report["runs"].items[0]["log"].text, "");
    }
    fs::remove(JobDir() / "Ostmerrow.log");
    fs::remove(JobDir() / "update.txt");

    fs::create_directories(JobDir() / "exec");
    WriteArgFile("{dir}/fw", {"0 000 " + CommandEndingWith(0)}, "exec/gf.arg");
    const Unchangeable exec(JobDir() / "exec");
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

}  // namespace
