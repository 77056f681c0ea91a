#include <windows.h>

#include <fcntl.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "platform/win32/handle_stream.h"
#include "platform/win32/run_log_identity.h"
#include "platform/win32/wide_path.h"

namespace platform {

namespace {

// Opened through the wide call, so that the path may have any length, and as a
// handle that no command inherits (to the runtime too): a program a command
// leaves running must not keep the file open.
std::FILE* OpenSharedStream(const char* path, const char* mode, DWORD share) {
    const bool update = std::strchr(mode, '+') != nullptr;
    DWORD access = 0;
    DWORD disposition = 0;
    int flags = _O_NOINHERIT | (std::strchr(mode, 'b') != nullptr ? _O_BINARY : _O_TEXT);
    switch (mode[0]) {
    case 'r':
        access = GENERIC_READ | (update ? GENERIC_WRITE : 0);
        disposition = OPEN_EXISTING;
        flags |= update ? _O_RDWR : _O_RDONLY;
        break;
    case 'w':
        access = GENERIC_WRITE | (update ? GENERIC_READ : 0);
        disposition = CREATE_ALWAYS;
        flags |= update ? _O_RDWR : _O_WRONLY;
        break;
    case 'a':
        access = GENERIC_WRITE | (update ? GENERIC_READ : 0);
        disposition = OPEN_ALWAYS;
        flags |= _O_APPEND | (update ? _O_RDWR : _O_WRONLY);
        break;
    default: errno = EINVAL; return nullptr;
    }
    HANDLE handle = OpenPath(path, access, share, disposition, FILE_ATTRIBUTE_NORMAL);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    return StreamOfHandle(handle, flags, mode);
}

}  // namespace

// The sharing of the runtime's own opens: others may read and write; a stream
// that only reads shares fully, deletion included, so it holds nothing back.
std::FILE* OpenFileStream(const char* path, const char* mode) {
    const bool readsOnly = mode[0] == 'r' && std::strchr(mode, '+') == nullptr;
    return OpenSharedStream(path, mode, FILE_SHARE_READ | FILE_SHARE_WRITE | (readsOnly ? FILE_SHARE_DELETE : 0));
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

// Others may read the run log, and another run may append its block to it;
// its share mode refuses a delete, and its identity a copy over it or a
// truncation, with 32 while it is open.
std::FILE* OpenLogFile(const char* name) {
    std::FILE* log = OpenSharedStream(name, "a+", FILE_SHARE_READ | FILE_SHARE_WRITE);
    if (log != nullptr) RememberRunLog(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(log))));
    return log;
}

void CloseLogFile(std::FILE* log) {
    ForgetRunLog();
    std::fclose(log);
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

// The runtime's stream calls set errno, and the system's code only where the
// system call itself failed; _doserrno keeps the system's code of the
// runtime's last failed call.
int StreamErrorCode() {
    DWORD error = GetLastError();
    if (error == 0) error = static_cast<DWORD>(_doserrno);
    if (error == 0) error = errno == ENOSPC ? ERROR_DISK_FULL : ERROR_GEN_FAILURE;
    return static_cast<int>(error);
}

}  // namespace platform
