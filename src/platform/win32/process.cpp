#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/command_interpreter.h"
#include "platform/platform.h"

namespace platform {

// Windows has no file-size limit signal: such a write fails as a write already.
void LetWritesFailAtFileSizeLimit() {}

int ReadCommandLine(int argc, char** argv, CommandLineWords* line) { return ReadOwnCommandLine(argc, argv, line); }

// cmd.exe: see command_interpreter.h. The code page is the one every 8-bit
// text of the program is converted with.
SystemTextRules TextRulesOfThisSystem() {
    SystemTextRules rules = WindowsProductRules();
    rules.textIsUtf8 = GetACP() == CP_UTF8;
    return rules;
}

int RunCommandLine(const char* commandLine, int* startError) {
    std::fflush(nullptr);  // keep our own output ahead of the child's
    errno = 0;
    const int code = std::system(commandLine);
    if (code == -1) *startError = errno;
    return code;
}

int PutEnvironmentEntry(const std::string& entry) {
    // The runtime copies the entry and also updates the process environment
    // block, which the commands started later inherit.
    return _putenv(entry.c_str());
}

}  // namespace platform
