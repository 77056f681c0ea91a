// The program's own command line, read wide, how its failed writes end, and
// how cmd.exe takes command lines.
#include <windows.h>

#include <shellapi.h>

#include <memory>
#include <new>

#include "platform/command_interpreter.h"
#include "platform/platform.h"
#include "platform/real_machine.h"
#include "platform/win32/reading/last_error.h"
#include "platform/win32/reading/wide_path.h"

namespace platform {

// The runtime's own argv is converted with "best fit", which turns a fullwidth
// letter or backslash into its ASCII look-alike, so that a word would name
// another directory or file than the caller's.
int ReadOwnCommandLine(int /*argc*/, char** /*argv*/, CommandLineWords* line) {
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    if (words == nullptr) return LastError();
    const std::unique_ptr<wchar_t*, decltype(&LocalFree)> release(words, &LocalFree);
    try {
        line->words.assign(static_cast<std::size_t>(count), std::string());
        line->exact.assign(static_cast<std::size_t>(count), true);
        for (int i = 0; i < count; ++i) {
            const int error = AnsiName(words[i], &line->words[static_cast<std::size_t>(i)]);
            if (error == ERROR_NO_UNICODE_TRANSLATION) line->exact[static_cast<std::size_t>(i)] = false;
            else if (error != 0) return error;
        }
        return 0;
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

// A failed write fails as a write: no signal ends the process.
void LetFailedWritesReturn() {}

// cmd.exe: see command_interpreter.h. The code page is the one every 8-bit
// text of the program is converted with.
SystemTextRules TextRulesOfThisSystem() {
    SystemTextRules rules;
    rules.interpreterStripsQuotes = true;
    rules.interpreterLineLimit = kCmdLineLimit;
    rules.textIsUtf8 = GetACP() == CP_UTF8;
    return rules;
}

// cmd.exe starts whatever the line, and answers a line past its limit itself.
int real::CommandLineStartError(const char* /*commandLine*/) { return 0; }

}  // namespace platform
