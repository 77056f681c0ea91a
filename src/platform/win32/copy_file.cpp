#include <windows.h>

#include "platform/platform.h"
#include "platform/win32/last_error.h"
#include "platform/win32/run_log_identity.h"
#include "platform/win32/wide_path.h"

namespace platform {

int CopyFileReplacing(const char* source, const char* destination) {
    std::wstring from;
    std::wstring to;
    if (const int error = ExtendedPath(source, &from)) return error;
    if (const int error = ExtendedPath(destination, &to)) return error;
    if (IsRunLog(destination)) return ERROR_SHARING_VIOLATION;
    return CopyFileW(from.c_str(), to.c_str(), FALSE) ? 0 : LastError();
}

}  // namespace platform
