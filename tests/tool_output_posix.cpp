// Every tool's answer against a standard output that cannot take it: a full
// device, and a pipe whose reader has gone before the tool writes. Either is a
// failure with a line on standard error, never the code of an answer, and
// never a silent end by a signal.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "job_fixture.h"

namespace {

class ToolOutput : public JobFixture {
protected:
    struct Ending {
        bool exited = false;  ///< false: ended by a signal
        int code = -1;        ///< the exit code, or the signal
        std::string errors;
    };

    /// For Run: the tool starts without standard input and output.
    static constexpr int kClosed = -1;

    // Runs `words` with standard output on `outFd` (or without standard input
    // and output) and standard error in a file; SIGPIPE has the system's
    // default, as a shell gives it, whatever this test process does with it.
    Ending Run(const std::vector<std::string>& words, int outFd) const {
        const std::string errorFile = (JobDir().parent_path() / "tool-errors.txt").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (outFd == kClosed) {
            posix_spawn_file_actions_addclose(&actions, 0);
            posix_spawn_file_actions_addclose(&actions, 1);
        } else {
            posix_spawn_file_actions_adddup2(&actions, outFd, 1);
        }
        posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        std::vector<std::string> copies = words;
        std::vector<char*> argv;
        for (std::string& word : copies) argv.push_back(&word[0]);
        argv.push_back(nullptr);
        pid_t child = 0;
        const int error = posix_spawn(&child, argv[0], &actions, &attributes, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        Ending ending;
        int status = 0;
        if (error != 0 || waitpid(child, &status, 0) != child) return ending;
        ending.exited = WIFEXITED(status);
        ending.code = ending.exited ? WEXITSTATUS(status) : WTERMSIG(status);
        ending.errors = ReadFile("../tool-errors.txt");
        return ending;
    }

    std::string ArgFile() const { return (JobDir() / "gf.arg").string(); }
    static std::string Tool(const char* file) { return (fs::path(ProgramPath()).parent_path() / file).string(); }

    // Each tool with words that give an answer on standard output, and its
    // failure code.
    struct Answering {
        std::vector<std::string> words;
        int failureCode;
    };
    std::vector<Answering> Tools() const {
        return {
            {{Tool(OSTMERROW_CHECK_FILE), "--plan", ArgFile()}, 5},
            {{Tool(OSTMERROW_CHECK_FILE), "--help"}, 5},
            {{Tool(OSTMERROW_SCRAMBLE_FILE), "--info", ArgFile()}, 1},
            {{Tool(OSTMERROW_SIMULATE_FILE), "--", JobDir().string(), ArgFile()}, 1},
            {{Tool(OSTMERROW_SIMULATE_FILE), "--format=json", "--", JobDir().string(), ArgFile()}, 1},
        };
    }
};

TEST_F(ToolOutput, AFullDeviceIsAFailure) {
    WriteArgFile("{dir}", {"0 000 echo x"});
    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    for (const Answering& tool : Tools()) {
        SCOPED_TRACE(tool.words[0] + " " + tool.words[1]);
        const Ending ending = Run(tool.words, full);
        EXPECT_TRUE(ending.exited) << "signal " << ending.code;
        EXPECT_EQ(ending.code, tool.failureCode) << ending.errors;
        EXPECT_NE(ending.errors.find(": cannot write the standard output (No space left on device)\n"),
                  std::string::npos)
            << ending.errors;
    }
    close(full);
}

// The reader's end is closed before the tool starts, so its first write
// finds no reader.
TEST_F(ToolOutput, APipeWithoutReaderIsAFailure) {
    WriteArgFile("{dir}", {"0 000 echo x"});
    for (const Answering& tool : Tools()) {
        SCOPED_TRACE(tool.words[0] + " " + tool.words[1]);
        int ends[2];
        ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
        close(ends[0]);
        const Ending ending = Run(tool.words, ends[1]);
        close(ends[1]);
        EXPECT_TRUE(ending.exited) << "ended by signal " << ending.code;
        EXPECT_EQ(ending.code, tool.failureCode) << ending.errors;
        EXPECT_NE(ending.errors.find(": cannot write the standard output (Broken pipe)\n"), std::string::npos)
            << ending.errors;
    }
}

// A tool started without standard input and output: they are the null
// device before it opens anything, so no file it reads or writes takes their
// numbers, and its answer goes where a closed stream leads, nowhere, with the
// exit code of the answer.
TEST_F(ToolOutput, ClosedStandardStreamsAreTheNullDevice) {
    WriteArgFile("{dir}", {"0 000 echo x"});
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(null, 0);
    for (const Answering& tool : Tools()) {
        SCOPED_TRACE(tool.words[0] + " " + tool.words[1]);
        const Ending answered = Run(tool.words, null);
        const Ending closed = Run(tool.words, kClosed);
        EXPECT_TRUE(closed.exited) << "signal " << closed.code;
        EXPECT_EQ(closed.code, answered.code) << closed.errors;
        EXPECT_EQ(closed.errors, answered.errors);
    }
    close(null);
}

}  // namespace
