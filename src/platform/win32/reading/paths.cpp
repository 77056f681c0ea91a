/*
 * Puts the system's answers about errors and paths into the program's 8-bit text, beside the
 * Windows values of the platform's constants. The current directory and relative paths go through
 * the wide calls and return through AnsiName, so a name with no 8-bit form counts as a failure.
 */
#include <windows.h>

#include <new>
#include <string>

#include "platform/platform.h"
#include "platform/real_machine.h"
#include "platform/win32/reading/last_error.h"
#include "platform/win32/reading/wide_path.h"

namespace platform {

const char kPathSeparator = '\\';
const char kPathSeparators[] = "\\/";
const char kPathListSeparator = ';';

// The service manager passes the stop control on; the service takes its time.
// The process of a running service holds its program file open.
const bool real::kServiceStopStaysPending = true;
const bool real::kRunningServiceHoldsItsProgram = true;

const char real::kTextModeLineEnd[] = "\r\n";

int LastErrorCode() { return LastError(); }

std::string ErrorText(int code) {
    char* text = nullptr;
    // The system allocates the message itself, so the address of `text` is passed as the buffer
    // and LocalFree releases it.
    const DWORD length =
        FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string words = length > 0 ? std::string(text, length) : "error " + std::to_string(code);
    if (text != nullptr) LocalFree(text);
    while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == ' ')) words.pop_back();
    return words;
}

std::string CurrentDirectory() {
    std::wstring buffer(MAX_PATH + 1, L'\0');
    for (;;) {
        const DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), &buffer[0]);
        if (length == 0) return std::string();
        // A fitting result is counted without its terminator; a buffer too small yields the size
        // needed, so the call is repeated, as the directory may change in between.
        if (length < buffer.size()) break;
        buffer.resize(length + 1);
    }
    std::string directory;
    return AnsiName(buffer.c_str(), &directory) == 0 ? directory : std::string();
}

int AbsolutePath(const char* path, std::string* absolute) {
    const auto isSeparator = [](char c) { return c == '\\' || c == '/'; };
    // Each test guards the next read, so a short path is not read past its terminator. "C:logs"
    // has no root and is resolved below.
    const bool drive = path[0] != '\0' && path[1] == ':' && isSeparator(path[2]);
    const bool unc = isSeparator(path[0]) && isSeparator(path[1]);
    if (drive || unc) {
        *absolute = path;
        return 0;
    }
    if (*path == '\0') return ERROR_PATH_NOT_FOUND;
    try {
        std::wstring wide;
        if (const int error = WideText(path, &wide)) return error;
        // Resolved as a directory (trailing separator), so that its last part
        // is not read as a device name.
        std::wstring full;
        if (const int error = FullPathName(wide + L"\\", &full)) return error;
        // In C:\work, "logs" comes back as "C:\work\logs\" and loses the separator; "C:\" keeps
        // its own, as "C:" would mean that drive's current directory.
        if (full.size() > 3 && full.back() == L'\\') full.pop_back();
        return AnsiName(full.c_str(), absolute);
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

}  // namespace platform
