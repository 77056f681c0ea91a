#include "platform/win32/wide_path.h"

#include <new>

#include "platform/extended_length_path.h"
#include "platform/win32/last_error.h"

namespace platform {

int WideText(const char* text, std::wstring* wide) {
    try {
        SetLastError(ERROR_SUCCESS);
        const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
        if (length == 0) return LastErrorOr(ERROR_INVALID_PARAMETER);
        wide->assign(static_cast<std::size_t>(length), L'\0');
        if (MultiByteToWideChar(CP_ACP, 0, text, -1, &(*wide)[0], length) == 0) {
            return LastErrorOr(ERROR_INVALID_PARAMETER);
        }
        wide->resize(static_cast<std::size_t>(length - 1));
        return 0;
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

int FullPathName(const std::wstring& path, std::wstring* full) {
    try {
        full->assign(MAX_PATH, L'\0');
        for (;;) {
            SetLastError(ERROR_SUCCESS);
            const DWORD needed = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full->size()), &(*full)[0], nullptr);
            if (needed == 0) return LastErrorOr(ERROR_INVALID_NAME);
            if (needed < full->size()) {
                full->resize(needed);
                return 0;
            }
            full->resize(needed);
        }
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

int ExtendedPath(const char* path, std::wstring* extended) {
    // As the 8-bit calls answer for it; Win32's full-path call would fail
    // without saying why.
    if (*path == '\0') return ERROR_PATH_NOT_FOUND;
    try {
        std::wstring wide;
        if (const int error = WideText(path, &wide)) return error;
        // The extended-length form is taken as it stands, so the relative
        // parts, "." and ".." and forward slashes are resolved here, as the
        // 8-bit calls resolve them.
        std::wstring full;
        if (const int error = FullPathName(wide, &full)) return error;
        *extended = ExtendedLengthForm(full);
        return 0;
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

HANDLE OpenPath(const char* path, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
    std::wstring extended;
    if (const int error = ExtendedPath(path, &extended)) {
        SetLastError(static_cast<DWORD>(error));
        return INVALID_HANDLE_VALUE;
    }
    return CreateFileW(extended.c_str(), access, share, nullptr, disposition, flags, nullptr);
}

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

int AnsiName(const wchar_t* name, std::string* text) {
    try {
        // With UTF-8 as the ANSI code page every name has its form, and the
        // call takes neither the flag nor the question.
        const bool utf8 = GetACP() == CP_UTF8;
        const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
        BOOL substituted = FALSE;
        const int length = WideCharToMultiByte(CP_ACP, flags, name, -1, nullptr, 0, nullptr, nullptr);
        if (length == 0) return LastError();
        text->assign(static_cast<std::size_t>(length), '\0');
        if (WideCharToMultiByte(CP_ACP, flags, name, -1, &(*text)[0], length, nullptr, utf8 ? nullptr : &substituted) ==
            0) {
            return LastError();
        }
        text->resize(static_cast<std::size_t>(length - 1));
        return substituted ? ERROR_NO_UNICODE_TRANSLATION : 0;
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

}  // namespace platform
