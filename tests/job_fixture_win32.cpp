#include <cstdlib>

#include "job_fixture_system.h"

std::string CommandInDirectory(const std::string& directory, const std::string& command,
                               const std::string& outputFile, const std::string& errorFile) {
    return "cd /d \"" + directory + "\" && " + command + " >\"" + outputFile + "\" 2>\"" +
           errorFile + "\"";
}

std::uint32_t ProcessExitCodeOf(std::uint32_t code) { return code; }

void SetProcessEnv(const std::string& name, const char* value) {
    _putenv_s(name.c_str(), value != nullptr ? value : "");
}
