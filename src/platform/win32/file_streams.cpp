#include <windows.h>

#include <fcntl.h>
#include <cerrno>
#include <cstdio>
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

}  // namespace platform
