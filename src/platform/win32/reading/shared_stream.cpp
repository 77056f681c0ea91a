// Runtime streams over the wide file calls, for the Win32 layer's streams and
// for the streams the simulated machine reads real files through.
#include <windows.h>

#include <fcntl.h>
#include <cerrno>
#include <cstring>

#include "platform/win32/reading/file_checks.h"
#include "platform/win32/reading/handle_stream.h"
#include "platform/win32/reading/wide_path.h"

namespace platform {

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

DWORD StreamSharing(const char* mode) {
    const bool readsOnly = mode[0] == 'r' && std::strchr(mode, '+') == nullptr;
    return FILE_SHARE_READ | FILE_SHARE_WRITE | (readsOnly ? FILE_SHARE_DELETE : 0);
}

}  // namespace platform
