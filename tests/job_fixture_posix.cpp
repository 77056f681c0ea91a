#include <cstdlib>

#include "job_fixture_system.h"

namespace {
std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') quoted += "'\\''";
        else quoted += c;
    }
    return quoted + "'";
}
}  // namespace

std::string CommandInDirectory(const std::string& directory, const std::string& command,
                               const std::string& outputFile, const std::string& errorFile) {
    return "cd " + ShellQuoted(directory) + " && " + command + " >" + ShellQuoted(outputFile) +
           " 2>" + ShellQuoted(errorFile);
}

std::uint32_t ProcessExitCodeOf(std::uint32_t code) { return code & 0xFF; }

void SetProcessEnv(const std::string& name, const char* value) {
    if (value != nullptr) setenv(name.c_str(), value, 1);
    else unsetenv(name.c_str());
}
