// A new file in place of whatever holds its name, for the staged copy and
// the size probe that creates its destination.
#include "platform/win32/replacing_file.h"

#include <new>
#include <string>

#include "platform/win32/reading/wide_path.h"

namespace platform {

namespace {

// A new file of a name of our own beside `extended`, renamed over it. The
// rename takes the name itself: a link there is replaced, not followed.
HANDLE ReplaceByNewFile(const std::wstring& extended, DWORD access, DWORD share) {
    const std::wstring directory = extended.substr(0, extended.rfind(L'\\') + 1);
    const std::wstring stem = directory + L"~ostmerrow-" + std::to_wstring(GetCurrentProcessId()) + L"-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring temporary = stem + std::to_wstring(attempt) + L".tmp";
        HANDLE handle = CreateFileW(temporary.c_str(), access, share, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS) continue;
            return INVALID_HANDLE_VALUE;
        }
        if (MoveFileExW(temporary.c_str(), extended.c_str(), MOVEFILE_REPLACE_EXISTING)) return handle;
        const DWORD error = GetLastError();
        CloseHandle(handle);
        DeleteFileW(temporary.c_str());
        SetLastError(error);
        return INVALID_HANDLE_VALUE;
    }
    SetLastError(ERROR_FILE_EXISTS);
    return INVALID_HANDLE_VALUE;
}

}  // namespace

HANDLE CreateReplacing(const char* path, DWORD access, DWORD share) {
    try {
        std::wstring extended;
        if (const int error = ExtendedPath(path, &extended)) {
            SetLastError(static_cast<DWORD>(error));
            return INVALID_HANDLE_VALUE;
        }
        // Shared deletion lets the new file be renamed into place while open.
        share |= FILE_SHARE_DELETE;
        // With the reparse flag a symbolic link counts as a name that exists:
        // the target is never created. (Wine follows Unix links regardless,
        // but finds their name taken all the same.)
        HANDLE handle = CreateFileW(extended.c_str(), access, share, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (handle != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return handle;
        // A read-only file refuses to be opened for writing, and so refuses
        // to be replaced: the rename alone would take it (Wine's does).
        const DWORD attributes = GetFileAttributesW(extended.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
            SetLastError(ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
        return ReplaceByNewFile(extended, access, share);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_HANDLE_VALUE;
    }
}

}  // namespace platform
