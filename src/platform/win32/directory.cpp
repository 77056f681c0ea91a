#include <windows.h>

#include "platform/platform.h"
#include "platform/win32/last_error.h"
#include "platform/win32/wide_path.h"

namespace platform {

int RemoveFile(const char* path) {
    std::wstring extended;
    if (const int error = ExtendedPath(path, &extended)) return error;
    return DeleteFileW(extended.c_str()) ? 0 : LastError();
}

int RenameFileReplacing(const char* source, const char* destination) {
    std::wstring from;
    std::wstring to;
    if (const int error = ExtendedPath(source, &from)) return error;
    if (const int error = ExtendedPath(destination, &to)) return error;
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ? 0 : LastError();
}

int ProbeFileSize(const char* path, bool createIfMissing, std::uint64_t* size) {
    HANDLE handle = OpenPath(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    // Not created through a link that leads nowhere: that would make its
    // target, wherever it points.
    if (handle == INVALID_HANDLE_VALUE && createIfMissing && GetLastError() == ERROR_FILE_NOT_FOUND) {
        handle = CreateReplacing(path, GENERIC_READ, FILE_SHARE_READ);
    }
    if (handle == INVALID_HANDLE_VALUE) return LastError();
    LARGE_INTEGER end = {};
    const LARGE_INTEGER zero = {};
    int error = 0;
    if (SetFilePointerEx(handle, zero, &end, FILE_END)) *size = static_cast<std::uint64_t>(end.QuadPart);
    else error = LastError();
    CloseHandle(handle);
    return error;
}

bool PathExists(const char* path) {
    std::wstring extended;
    return ExtendedPath(path, &extended) == 0 && GetFileAttributesW(extended.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace platform
