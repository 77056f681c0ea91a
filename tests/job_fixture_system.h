// The few fixture services that differ between the Windows and the host build.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

/// A command line for the build's interpreter that runs `command` with
/// `directory` as current directory and sends its output to the two files.
std::string CommandInDirectory(const std::string& directory, const std::string& command, const std::string& outputFile,
                               const std::string& errorFile);
/// The directory of the running test program, where the build puts the
/// programs it tests.
std::filesystem::path ExecutableDirectory();
/// A file that is no regular file and that no test may replace: a FIFO made in
/// `directory` on POSIX, the null device on Windows. Its path.
std::string MakeSpecialFile(const std::filesystem::path& directory);
/// A command of the build's interpreter itself (not a program) that fails with 1.
std::string FailingInterpreterCommand();
/// What the process exit code of `code` looks like on this build.
std::uint32_t ProcessExitCodeOf(std::uint32_t code);
/// Sets (value non-null) or removes an environment variable of this process.
void SetProcessEnv(const std::string& name, const char* value);
/// `path` as this build's file calls take it at any length (on Windows the
/// extended-length form of an absolute path).
std::filesystem::path SystemPath(const std::filesystem::path& path);
/// True when a file or directory of any path length exists.
bool PathExists(const std::filesystem::path& path);
/// Removes a directory tree of any depth; a missing one is no failure.
void RemoveTree(const std::filesystem::path& directory);
/// True when the process `pid` holds the file open; on Windows, where that
/// cannot be asked, when anybody holds it so that it cannot be opened alone.
bool HeldOpenBy(long pid, const std::filesystem::path& file);
/// Ends the process `pid`.
void EndProcess(long pid);
