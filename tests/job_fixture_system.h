// The few fixture services that differ between the Windows and the host build.
#pragma once

#include <cstdint>
#include <string>

/// A command line for the build's interpreter that runs `command` with
/// `directory` as current directory and sends its output to the two files.
std::string CommandInDirectory(const std::string& directory, const std::string& command,
                               const std::string& outputFile, const std::string& errorFile);
/// What the process exit code of `code` looks like on this build.
std::uint32_t ProcessExitCodeOf(std::uint32_t code);
/// Sets (value non-null) or removes an environment variable of this process.
void SetProcessEnv(const std::string& name, const char* value);
