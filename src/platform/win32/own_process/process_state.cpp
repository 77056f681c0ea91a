// The program's own process on Windows: its standard streams, its current
// directory, and how its failed writes end.
#include <windows.h>

#include <cstring>
#include <new>
#include <string>

#include "platform/extended_length_path.h"
#include "platform/platform.h"
#include "platform/win32/reading/last_error.h"
#include "platform/win32/reading/wide_path.h"

namespace platform {

// The commands inherit the current directory, and neither the command
// interpreter nor every system starts a program in one past the classic limit
// (Wine even breaks down starting it). A longer directory is entered under its
// short name form, which names the same directory; one whose short form is
// still too long is refused, and the current directory stays as it was.
int ChangeDirectory(const char* path) {
    std::wstring extended;
    if (const int error = ExtendedPath(path, &extended)) return error;
    // Win32 reads a last part named like a device ("aux.d", "nul") as that
    // device: the commands would run in the system's device namespace, not in
    // the directory the path names.
    if (IsDevicePath(extended) && !IsDevicePath(std::wstring(path, path + std::strlen(path)))) return ERROR_DIRECTORY;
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

// Windows finds the standard streams by the handles the process was given,
// not by the lowest free number: no file the program opens becomes one, and
// the runtime keeps descriptors 0 to 2 in use, without a handle, when the
// process has none.
int OpenMissingStandardStreams() { return 0; }

// A failed write fails as a write: no signal ends the process.
void LetFailedWritesReturn() {}

}  // namespace platform
