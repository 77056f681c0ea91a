#include <windows.h>

#include <fcntl.h>

#include "platform/platform.h"
#include "platform/win32/reading/handle_stream.h"
#include "platform/win32/reading/last_error.h"
#include "platform/win32/reading/wide_path.h"
#include "platform/win32/replacing_file.h"
#include "platform/win32/run_log.h"

namespace platform {

int CopyFileReplacing(const char* source, const char* destination) {
    std::wstring from;
    std::wstring to;
    if (const int error = ExtendedPath(source, &from)) return error;
    if (const int error = ExtendedPath(destination, &to)) return error;
    if (IsRunLog(destination)) return ERROR_SHARING_VIOLATION;
    return CopyFileW(from.c_str(), to.c_str(), FALSE) ? 0 : LastError();
}

// Always a new file: a hard link there shares its bytes with a file elsewhere,
// and a symbolic link (which Wine does not even show as one) points there, so
// writing into what holds the name could change a file outside the directory.
std::FILE* OpenCopyDestination(const char* path) {
    if (IsRunLog(path)) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return nullptr;
    }
    HANDLE handle = CreateReplacing(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    return StreamOfHandle(handle, _O_NOINHERIT | _O_BINARY | _O_WRONLY, "wb");
}

}  // namespace platform
