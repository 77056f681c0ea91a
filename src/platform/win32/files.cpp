#include <windows.h>

#include <new>
#include <string>

#include "platform/extended_length_path.h"
#include "platform/platform.h"
#include "platform/win32/last_error.h"
#include "platform/win32/wide_path.h"

namespace platform {

const char kPathSeparator = '\\';
const char kPathSeparators[] = "\\/";
const char kPathListSeparator = ';';

int LastErrorCode() { return LastError(); }

std::string CurrentDirectory() {
    std::wstring buffer(MAX_PATH + 1, L'\0');
    for (;;) {
        const DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), &buffer[0]);
        if (length == 0) return std::string();
        if (length < buffer.size()) break;
        buffer.resize(length + 1);
    }
    std::string directory;
    return AnsiName(buffer.c_str(), &directory) == 0 ? directory : std::string();
}

// The commands inherit the current directory, and neither the command
// interpreter nor every system starts a program in one past the classic limit
// (Wine even breaks down starting it). A longer directory is entered under its
// short name form, which names the same directory; one whose short form is
// still too long is refused, and the current directory stays as it was.
int ChangeDirectory(const char* path) {
    std::wstring extended;
    if (const int error = ExtendedPath(path, &extended)) return error;
    try {
        std::wstring directory = WithoutExtendedPrefix(extended);
        while (directory.size() > 3 && directory.back() == L'\\') directory.pop_back();
        if (directory.size() > kMaxCurrentDirectoryLength) {
            // A short form is never longer than the long one.
            std::wstring shortForm(extended.size() + 1, L'\0');
            const DWORD length =
                GetShortPathNameW(extended.c_str(), &shortForm[0], static_cast<DWORD>(shortForm.size()));
            if (length == 0) return LastError();
            if (length >= shortForm.size()) return ERROR_FILENAME_EXCED_RANGE;
            shortForm.resize(length);
            directory = WithoutExtendedPrefix(shortForm);
            if (directory.size() > kMaxCurrentDirectoryLength) return ERROR_FILENAME_EXCED_RANGE;
        }
        return SetCurrentDirectoryW(directory.c_str()) ? 0 : LastError();
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

}  // namespace platform
