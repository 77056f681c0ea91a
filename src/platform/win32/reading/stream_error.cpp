// Why the last stream call failed. It only reads the failure, so the
// simulator takes it for its own report's stream too.
#include <windows.h>

#include <cerrno>
#include <cstdlib>

#include "platform/platform.h"

namespace platform {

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
