#include "job_fixture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "job_fixture_system.h"
#include "platform/platform.h"

namespace {

// The build directory: the tests run with it as current directory.
const fs::path& BuildDirectory() {
    static const fs::path directory = fs::current_path();
    return directory;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// The whole content of a file; empty when it is missing.
std::string BytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace

std::string WithoutCarriageReturns(const std::string& text) { return ReplaceAll(text, "\r\n", "\n"); }

std::string CrLfLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

void JobFixture::SetUp() {
    static int counter = 0;
    BuildDirectory();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    jobDir_ = fs::temp_directory_path() /
              ("ostmerrow-" + std::string(info->name()).substr(0, 40) + "-" +
               std::to_string(std::rand()) + "-" + std::to_string(++counter));
    fs::remove_all(jobDir_);
    fs::create_directories(jobDir_);
}

void JobFixture::TearDown() {
    for (auto it = savedEnv_.rbegin(); it != savedEnv_.rend(); ++it) {
        SetProcessEnv(it->first, it->second ? it->second->c_str() : nullptr);
    }
    std::error_code ignored;
    fs::remove_all(jobDir_, ignored);
}

std::string JobFixture::ProgramPath() { return (BuildDirectory() / OSTMERROW_PROGRAM_FILE).string(); }
std::string JobFixture::ProbePath() { return (BuildDirectory() / OSTMERROW_PROBE_FILE).string(); }
std::string JobFixture::CheckPath() { return (BuildDirectory() / OSTMERROW_CHECK_FILE).string(); }

std::string JobFixture::Expand(const std::string& text) const {
    return ReplaceAll(ReplaceAll(text, "{probe}", ProbePath()), "{dir}", jobDir_.string());
}

void JobFixture::WriteFile(const std::string& relative, const std::string& bytes) const {
    const fs::path path = jobDir_ / relative;
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string JobFixture::ReadFile(const std::string& relative) const {
    return BytesOf(jobDir_ / relative);
}

std::string JobFixture::LogText() const { return WithoutCarriageReturns(ReadFile("Ostmerrow.log")); }

bool JobFixture::Exists(const std::string& relative) const { return fs::exists(jobDir_ / relative); }

void JobFixture::WriteArgFile(const std::string& fwPath, const std::vector<std::string>& commands,
                              const std::string& name) const {
    std::vector<std::string> lines = {"[Runtime]", "FWPATH=" + Expand(fwPath), "", "[Commands]"};
    for (const std::string& command : commands) lines.push_back(Expand(command));
    lines.push_back("[Manager]");
    WriteFile(name, CrLfLines(lines));
}

JobFixture::Run JobFixture::RunProgram(const std::string& program, const std::string& args) const {
    const std::string outputFile = (BuildDirectory() / "e2e-stdout.txt").string();
    const std::string errorFile = (BuildDirectory() / "e2e-stderr.txt").string();
    const std::string command = CommandInDirectory(jobDir_.string(), program + " " + Expand(args),
                                                   outputFile, errorFile);
    int startError = 0;
    Run run;
    run.exitCode = static_cast<std::uint32_t>(platform::RunCommandLine(command.c_str(), &startError));
    run.output = WithoutCarriageReturns(BytesOf(outputFile));
    run.errors = WithoutCarriageReturns(BytesOf(errorFile));
    return run;
}

JobFixture::Run JobFixture::RunPlain(const std::string& options, const std::string& argFile) const {
    const std::string args = jobDir_.string() + " " + (jobDir_ / argFile).string();
    return RunOstmerrow(options.empty() ? args : args + " " + options);
}

std::string JobFixture::CopyProgramIntoJob() const {
    const fs::path target = jobDir_ / OSTMERROW_PROGRAM_FILE;
    fs::copy_file(ProgramPath(), target, fs::copy_options::overwrite_existing);
    return target.string();
}

std::uint32_t JobFixture::LoggedExitCode() const {
    const std::string log = LogText();
    const std::string marker = "Ostmerrow returns error 0x";
    const std::size_t at = log.rfind(marker);
    if (at == std::string::npos) return 0xFFFFFFFFu;
    return static_cast<std::uint32_t>(std::strtoul(log.c_str() + at + marker.size(), nullptr, 16));
}

std::uint32_t JobFixture::ProcessExitCode(std::uint32_t code) { return ProcessExitCodeOf(code); }

void JobFixture::SetEnv(const std::string& name, const char* value) {
    std::string previous;
    if (platform::GetEnvironmentValue(name.c_str(), &previous)) savedEnv_.emplace_back(name, previous);
    else savedEnv_.emplace_back(name, std::nullopt);
    SetProcessEnv(name, value);
}
