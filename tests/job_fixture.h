// Black-box test fixture: every test gets a fresh job directory, writes an
// argument file and update files into it, runs the built program and reads
// back the exit code, the journal, the run log and the staged files.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "scratch_directory.h"

/// The exit code of a run that fails on its argument file or its job.
constexpr std::uint32_t kErrArgFile = 0x22030003;

/// `text` with every CR LF turned into a bare line feed.
std::string WithoutCarriageReturns(const std::string& text);
/// Joins lines with CR LF, the argument file's line end (also after the last).
std::string CrLfLines(const std::vector<std::string>& lines);

class JobFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// The fresh job directory of this test, removed afterwards.
    const fs::path& JobDir() const { return jobDir_; }
    /// Absolute path of the built program and of the probe helper.
    static std::string ProgramPath();
    static std::string ProbePath();
    /// Absolute path of the built checker.
    static std::string CheckPath();
    /// `text` with every "{probe}" replaced by the probe's absolute path and
    /// every "{dir}" by the job directory.
    std::string Expand(const std::string& text) const;

    /// Writes bytes to a file below the job directory (directories made as needed).
    void WriteFile(const std::string& relative, const std::string& bytes) const;
    /// The bytes of a file below the job directory; empty when missing.
    std::string ReadFile(const std::string& relative) const;
    bool Exists(const std::string& relative) const;

    /// Writes "gf.arg" (or `name`) from sections: [Runtime] with FWPATH=`fwPath`,
    /// [Commands] with `commands` (expanded), [Manager]; CR LF line ends.
    void WriteArgFile(const std::string& fwPath, const std::vector<std::string>& commands,
                      const std::string& name = "gf.arg") const;

    struct Run {
        std::uint32_t exitCode = 0;  ///< what the process gave back, as the platform reports it
        std::string output;          ///< standard output (line ends as in LogText)
        std::string errors;          ///< standard error (line ends as in LogText)
    };
    /// Runs `program args` (args expanded) through the command interpreter, with
    /// the job directory as current directory, standard output and error captured.
    Run RunProgram(const std::string& program, const std::string& args) const;
    /// Runs the built program.
    Run RunOstmerrow(const std::string& args) const { return RunProgram(ProgramPath(), args); }
    /// Plain style: `ostmerrow <jobdir> <jobdir>/<argFile> <options>`.
    Run RunPlain(const std::string& options = "", const std::string& argFile = "gf.arg") const;
    /// Copies the built program into the job directory (for the autonomic style,
    /// which works in the program's own directory) and gives its path.
    std::string CopyProgramIntoJob() const;

    /// The run log of the job directory, with the Windows text-mode line ends
    /// turned back into bare line feeds.
    std::string LogText() const;
    /// The exit code of the last "Ostmerrow returns error 0x" line of the log.
    std::uint32_t LoggedExitCode() const;
    /// What the process exit code of `code` looks like on this build (the host
    /// build exits with the low byte).
    static std::uint32_t ProcessExitCode(std::uint32_t code);
    /// Expects `run` to have ended with `code`, both as the process exit code
    /// and in the log's last "returns error" line.
    void ExpectExit(const Run& run, std::uint32_t code) const {
        EXPECT_EQ(run.exitCode, ProcessExitCode(code)) << run.errors;
        EXPECT_EQ(LoggedExitCode(), code) << LogText();
    }

    /// Sets (or with `value` null, removes) an environment variable of this test process;
    /// restored at the end of the test.
    void SetEnv(const std::string& name, const char* value);

private:
    ScratchDirectory scratch_{CurrentTestName()};
    // The job's directory inside the scratch directory; the captured output
    // streams stand beside it, so that no listing of the job sees them.
    fs::path jobDir_ = scratch_.Path() / "job";
    // Each change with the value before it (none: it was unset), undone in reverse.
    std::vector<std::pair<std::string, std::optional<std::string>>> savedEnv_;
};
