// The program's own command line, read wide.
#include <windows.h>

#include <shellapi.h>

#include <memory>
#include <new>

#include "platform/platform.h"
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

}  // namespace platform
