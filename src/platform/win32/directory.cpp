/*
 * Deletes and renames files and finds a file's size, creating the file first if asked; each
 * function returns 0 or a Win32 error code.
 */
#include <windows.h>

#include "platform/platform.h"
#include "platform/real_machine.h"
#include "platform/win32/reading/file_checks.h"
#include "platform/win32/reading/last_error.h"
#include "platform/win32/reading/wide_path.h"
#include "platform/win32/replacing_file.h"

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
    // Write-through holds the call back until the move is on disk. Without MOVEFILE_COPY_ALLOWED,
    // a move to another volume fails.
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ? 0 : LastError();
}

int ProbeFileSize(const char* path, bool createIfMissing, std::uint64_t* size) {
    const int error = real::ProbeFileSize(path, size);
    // Success returns here too, with the size set. A missing directory gives ERROR_PATH_NOT_FOUND,
    // so it never leads to a creation.
    if (error != ERROR_FILE_NOT_FOUND || !createIfMissing) return error;
    // Not created through a link that leads nowhere: that would make its
    // target, wherever it points.
    HANDLE handle = CreateReplacing(path, GENERIC_READ, FILE_SHARE_READ);
    if (handle == INVALID_HANDLE_VALUE) return LastError();
    return ProbeOpenHandle(handle, size);
}

}  // namespace platform
