// The checker on names that are no regular file (a FIFO would wait forever
// for a writer, /dev/zero never ends: both are refused at once), and its
// memory on a large job.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>
#include <string>

#include "job_fixture.h"

namespace {

class CheckInput : public JobFixture {
protected:
    long PeakResidentBytes(const std::string& options, const std::string& file) const;
};

TEST_F(CheckInput, ReadsRegularFilesOnly) {
    ASSERT_EQ(mkfifo((JobDir() / "pipe").c_str(), 0600), 0);
    for (const std::string name : {"pipe", "/dev/zero", "/dev/null", "."}) {
        SCOPED_TRACE(name);
        // The time limit only keeps a checker that waits from holding up the suite.
        const Run run = RunProgram("timeout 60 " + CheckPath(), "--plan --format=json " + name);
        EXPECT_EQ(run.exitCode, 3u) << run.errors;
        EXPECT_NE(run.errors.find(name + ": error: cannot be read: not a regular file\n"), std::string::npos)
            << run.errors;
        EXPECT_EQ(run.output, "");
    }
}

// The largest resident size of the checker run on `file` with `options`,
// its output thrown away, in bytes.
long CheckInput::PeakResidentBytes(const std::string& options, const std::string& file) const {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> words = {CheckPath()};
    for (std::size_t from = 0; from < options.size();) {
        const std::size_t blank = options.find(' ', from);
        words.push_back(options.substr(from, blank - from));
        from = blank == std::string::npos ? options.size() : blank + 1;
    }
    words.push_back(file);
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(&word[0]);
    argv.push_back(nullptr);
    pid_t child = 0;
    const int error = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), nullptr);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return -1;
    int status = 0;
    struct rusage usage = {};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status)) return -1;
    return usage.ru_maxrss * 1024;
}

// A job of many short records: the checker holds the file once, and neither
// its findings nor its plan nor its output whole.
TEST_F(CheckInput, MemoryStaysWithinTwiceTheFileSize) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's own memory would be measured";
#endif
    const std::string file = (JobDir() / "large.arg").string();
    {
        std::ofstream out(file, std::ios::binary);
        out << "[Runtime]\r\nFWPATH=" << (JobDir() / "missing").string()
            << "\r\n[Commands]\r\n0 000 flag abort_ne 0\r\n";
        const std::string block = "0 000 a\r\n1 000 b\r\n0 000 force c\r\n0 000 flag omit_ret_codes 1\r\n";
        for (std::size_t written = 0; written < 4u * 1024 * 1024; written += block.size()) out << block;
        out << "[Manager]\r\n";
    }
    const long size = static_cast<long>(fs::file_size(file));
    for (const std::string options : {"--plan --format=json", "--plan"}) {
        SCOPED_TRACE(options);
        const long peak = PeakResidentBytes(options, file);
        EXPECT_GT(peak, 0);
        EXPECT_LT(peak, 2 * size + 8 * 1024 * 1024) << "file " << size;
    }
}

}  // namespace
