/*
 * Gives each test a job directory of its own, runs the built programs against it and reads back
 * what they left. A test usually writes its argument file first, then starts a run, then compares
 * the returned exit code and streams with the journal and log in the job directory. Runs go
 * through RunProgram, which expands the placeholders in its arguments and captures both output
 * streams. Environment changes affect the whole test process, so they are recorded as they are
 * made and undone in TearDown.
 */
#include "job_fixture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "job_fixture_system.h"
#include "platform/platform.h"

namespace {

// The build directory: the programs under test stand beside the test program.
const fs::path& BuildDirectory() {
    static const fs::path directory = ExecutableDirectory();
    return directory;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    // The search resumes behind the inserted text, so a replacement that contains `from` is not
    // replaced again: "\r\r\n" becomes "\r\n" and stays so. `from` must not be empty, since it
    // would match at each position and the loop would not end.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

}  // namespace

std::string WithoutCarriageReturns(const std::string& text) { return ReplaceAll(text, "\r\n", "\n"); }

std::string CrLfLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// Makes one level only, so the scratch directory must already exist. Derived fixtures call this
// before they put files into the job.
void JobFixture::SetUp() { fs::create_directory(JobDir()); }

void JobFixture::TearDown() {
    // Newest change first: a variable set from A to B and then to C was saved as A, B, and going
    // backwards ends on A. A null value removes a variable that was unset before.
    for (auto it = savedEnv_.rbegin(); it != savedEnv_.rend(); ++it) {
        SetProcessEnv(it->first, it->second ? it->second->c_str() : nullptr);
    }
    // The scratch directory removes its tree too, but not one past the classic path limit.
    RemoveTree(JobDir());
}

std::string JobFixture::ProgramPath() { return (BuildDirectory() / OSTMERROW_PROGRAM_FILE).string(); }
std::string JobFixture::ProbePath() { return (BuildDirectory() / OSTMERROW_PROBE_FILE).string(); }
std::string JobFixture::CheckPath() { return (BuildDirectory() / OSTMERROW_CHECK_FILE).string(); }

std::string JobFixture::Expand(const std::string& text) const {
    return ReplaceAll(ReplaceAll(text, "{probe}", ProbePath()), "{dir}", JobDir().string());
}

// Paths go through SystemPath, so that a test may nest its files as deep as
// the system allows.
void JobFixture::WriteFile(const std::string& relative, const std::string& bytes) const {
    fs::path directory = JobDir();
    // Builds the parent path one level at a time, each through SystemPath; a bare file name has no
    // parent, so nothing is made.
    for (const fs::path& part : fs::path(relative).parent_path()) {
        directory /= part;
        std::error_code exists;
        fs::create_directory(SystemPath(directory), exists);
    }
    // Binary mode keeps the bytes as given; text mode on Windows would turn the CR LF of an
    // argument file into CR CR LF.
    std::ofstream out(SystemPath(JobDir() / relative), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string JobFixture::ReadFile(const std::string& relative) const {
    return ScratchDirectory::BytesOf(SystemPath(JobDir() / relative));
}

std::string JobFixture::LogText() const { return WithoutCarriageReturns(ReadFile("Ostmerrow.log")); }

bool JobFixture::Exists(const std::string& relative) const { return PathExists(JobDir() / relative); }

void JobFixture::WriteArgFile(const std::string& fwPath, const std::vector<std::string>& commands,
                              const std::string& name) const {
    std::vector<std::string> lines = {"[Runtime]", "FWPATH=" + Expand(fwPath), "", "[Commands]"};
    for (const std::string& command : commands) lines.push_back(Expand(command));
    lines.push_back("[Manager]");
    WriteFile(name, CrLfLines(lines));
}

JobFixture::Run JobFixture::RunProgram(const std::string& program, const std::string& args) const {
    const std::string outputFile = scratch_.PathOf("stdout.txt");
    const std::string errorFile = scratch_.PathOf("stderr.txt");
    const std::string command =
        CommandInDirectory(JobDir().string(), program + " " + Expand(args), outputFile, errorFile);
    int startError = 0;
    Run run;
    run.exitCode = static_cast<std::uint32_t>(platform::RunCommandLine(command.c_str(), &startError));
    run.output = WithoutCarriageReturns(ScratchDirectory::BytesOf(outputFile));
    run.errors = WithoutCarriageReturns(ScratchDirectory::BytesOf(errorFile));
    return run;
}

JobFixture::Run JobFixture::RunPlain(const std::string& options, const std::string& argFile) const {
    const std::string args = JobDir().string() + " " + (JobDir() / argFile).string();
    return RunOstmerrow(options.empty() ? args : args + " " + options);
}

std::string JobFixture::CopyProgramIntoJob() const {
    const fs::path target = JobDir() / OSTMERROW_PROGRAM_FILE;
    fs::copy_file(ProgramPath(), target, fs::copy_options::overwrite_existing);
    return target.string();
}

std::uint32_t JobFixture::LoggedExitCode() const {
    const std::string log = LogText();
    const std::string marker = "Ostmerrow returns error 0x";
    // The log can hold several runs, so the last marker counts. Parsing is hexadecimal and stops
    // at the first other character: "0x100000" gives 1048576. Without a marker the result is
    // 0xFFFFFFFF, so a missing line is not mistaken for exit code 0.
    const std::size_t at = log.rfind(marker);
    if (at == std::string::npos) return 0xFFFFFFFFu;
    return static_cast<std::uint32_t>(std::strtoul(log.c_str() + at + marker.size(), nullptr, 16));
}

std::uint32_t JobFixture::ProcessExitCode(std::uint32_t code) { return ProcessExitCodeOf(code); }

void JobFixture::SetEnv(const std::string& name, const char* value) {
    std::string previous;
    // The old value must be read before the new one is set; nullopt keeps "was unset" apart from
    // "was empty".
    if (platform::GetEnvironmentValue(name.c_str(), &previous)) savedEnv_.emplace_back(name, previous);
    else savedEnv_.emplace_back(name, std::nullopt);
    SetProcessEnv(name, value);
}
