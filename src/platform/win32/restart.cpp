#include <windows.h>

#include "platform/platform.h"
#include "platform/win32/reading/last_error.h"

namespace platform {

int OpenProcessTokenForAdjust(TokenHandle* token) {
    HANDLE opened = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &opened)) {
        return LastError();
    }
    *token = reinterpret_cast<TokenHandle>(opened);
    return 0;
}

int LookupShutdownPrivilege(PrivilegeId* privilege) {
    LUID luid = {};
    if (!LookupPrivilegeValueA(nullptr, SE_SHUTDOWN_NAME, &luid)) return LastError();
    privilege->low = luid.LowPart;
    privilege->high = luid.HighPart;
    return 0;
}

// AdjustTokenPrivileges succeeds also when the token does not hold the
// privilege; only the last error code (1300) tells, so it is the result.
int AdjustShutdownPrivilege(TokenHandle token, const PrivilegeId& privilege, bool enable) {
    TOKEN_PRIVILEGES privileges = {};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Luid.LowPart = privilege.low;
    privileges.Privileges[0].Luid.HighPart = privilege.high;
    privileges.Privileges[0].Attributes = enable ? SE_PRIVILEGE_ENABLED : 0;
    SetLastError(ERROR_SUCCESS);
    AdjustTokenPrivileges(reinterpret_cast<HANDLE>(token), FALSE, &privileges, 0, nullptr, nullptr);
    return LastError();
}

int InitiateImmediateRestart() {
    // Local machine, no message, no time-out, applications closed, restart.
    return InitiateSystemShutdownA(nullptr, nullptr, 0, TRUE, TRUE) ? 0 : LastError();
}

void CloseToken(TokenHandle token) { CloseHandle(reinterpret_cast<HANDLE>(token)); }

}  // namespace platform
