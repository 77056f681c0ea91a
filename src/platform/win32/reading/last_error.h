// The one place the Win32 layer reads the thread's last error.
#pragma once

#include <windows.h>

namespace platform {

/// GetLastError as the layer's error code.
inline int LastError() { return static_cast<int>(GetLastError()); }

/// The error of a call that failed after SetLastError(ERROR_SUCCESS), or
/// `fallback` when it set none (Wine's GetFullPathNameW fails so on an empty
/// path): never a number an earlier call left behind.
inline int LastErrorOr(int fallback) {
    const DWORD error = GetLastError();
    return error != ERROR_SUCCESS ? static_cast<int>(error) : fallback;
}

}  // namespace platform
