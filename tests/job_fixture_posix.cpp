/*
 * Supplies the fixture's system services through shell syntax, POSIX calls and the /proc file
 * system. Directory and output names are quoted before they enter a shell line, and the program's
 * own location and another process's open files are read from /proc.
 */
#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>

#include "job_fixture_system.h"

namespace {
// Within single quotes the shell takes all but the quote itself literally, so each quote closes
// the string, adds an escaped one and reopens it: it's becomes 'it'\''s'.
std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') quoted += "'\\''";
        else quoted += c;
    }
    return quoted + "'";
}
}  // namespace

std::string CommandInDirectory(const std::string& directory, const std::string& command, const std::string& outputFile,
                               const std::string& errorFile) {
    return "cd " + ShellQuoted(directory) + " && " + command + " >" + ShellQuoted(outputFile) + " 2>" +
           ShellQuoted(errorFile);
}

std::filesystem::path ExecutableDirectory() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }

std::string MakeSpecialFile(const std::filesystem::path& directory) {
    const std::string fifo = (directory / "fifo").string();
    mkfifo(fifo.c_str(), 0600);  // should it fail, the test finds a regular file there
    return fifo;
}

// A built-in of /bin/sh that is no program on PATH either.
std::string FailingInterpreterCommand() { return "exit 1"; }

// A parent sees the low eight bits of an exit code: 0x22030003 becomes 3.
std::uint32_t ProcessExitCodeOf(std::uint32_t code) { return code & 0xFF; }

void SetProcessEnv(const std::string& name, const char* value) {
    if (value != nullptr) setenv(name.c_str(), value, 1);
    else unsetenv(name.c_str());
}

std::filesystem::path SystemPath(const std::filesystem::path& path) { return path; }

bool PathExists(const std::filesystem::path& path) { return std::filesystem::exists(path); }

void RemoveTree(const std::filesystem::path& directory) {
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
}

bool HeldOpenBy(long pid, const std::filesystem::path& file) {
    std::error_code error;
    // If the process's descriptors cannot be listed, the iterator starts at its end and the answer
    // is false.
    for (const auto& descriptor : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        std::error_code ignored;
        // Compares file identity, not names; a failed comparison counts as no match.
        if (std::filesystem::equivalent(descriptor.path(), file, ignored)) return true;
    }
    return false;
}

void EndProcess(long pid) { kill(static_cast<pid_t>(pid), SIGKILL); }
