#include <windows.h>

#include <fcntl.h>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "platform/win32/reading/file_checks.h"
#include "platform/win32/reading/handle_stream.h"
#include "platform/win32/reading/wide_path.h"

namespace platform {

std::FILE* OpenFileStream(const char* path, const char* mode) {
    return OpenSharedStream(path, mode, StreamSharing(mode));
}

std::FILE* OpenRegularFile(const char* path, std::uint64_t* size, bool* notRegular) {
    *notRegular = false;
    HANDLE handle = OpenPath(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    BY_HANDLE_FILE_INFORMATION info = {};
    LARGE_INTEGER length = {};
    // A device or pipe is no file on a disk; a directory opens only here,
    // with backup semantics, so that it is told apart.
    *notRegular = GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info) ||
                  (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const int descriptor =
        *notRegular || !GetFileSizeEx(handle, &length)
            ? -1
            : _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (descriptor == -1) {
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* stream = _fdopen(descriptor, "rb");
    if (stream == nullptr) _close(descriptor);
    *size = static_cast<std::uint64_t>(length.QuadPart);
    return stream;
}

std::FILE* CreateNewFileStream(const char* path, bool* nameTaken) {
    *nameTaken = false;
    // With the reparse flag a link there counts as a name that exists: its
    // target is never created.
    HANDLE handle = OpenPath(path, GENERIC_WRITE, FILE_SHARE_READ, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        *nameTaken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
        return nullptr;
    }
    std::FILE* stream = StreamOfHandle(handle, _O_NOINHERIT | _O_BINARY | _O_WRONLY, "wb");
    if (stream == nullptr) RemoveFile(path);
    return stream;
}

bool IsSpecialFile(const char* path) {
    // No access asked: a device or pipe is only looked at, never read.
    HANDLE handle = OpenPath(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS);
    if (handle == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info = {};
    const bool special = GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info) ||
                         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    CloseHandle(handle);
    return special;
}

}  // namespace platform
