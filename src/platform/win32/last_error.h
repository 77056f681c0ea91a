// The one place the Win32 layer reads the thread's last error.
#pragma once

#include <windows.h>

namespace platform {

/// GetLastError as the layer's error code.
inline int LastError() { return static_cast<int>(GetLastError()); }

}  // namespace platform
