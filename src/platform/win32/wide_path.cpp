#include "platform/win32/wide_path.h"

#include <new>

#include "platform/extended_length_path.h"
#include "platform/win32/last_error.h"

namespace platform {

int ExtendedPath(const char* path, std::wstring* extended) {
    try {
        const int length = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
        if (length == 0) return LastError();
        std::wstring wide(static_cast<std::size_t>(length), L'\0');
        if (MultiByteToWideChar(CP_ACP, 0, path, -1, &wide[0], length) == 0) return LastError();
        // The extended-length form is taken as it stands, so the relative
        // parts, "." and ".." and forward slashes are resolved here, as the
        // 8-bit calls resolve them.
        std::wstring full(MAX_PATH, L'\0');
        for (;;) {
            const DWORD needed = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), &full[0], nullptr);
            if (needed == 0) return LastError();
            if (needed < full.size()) {
                full.resize(needed);
                break;
            }
            full.resize(needed);
        }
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
