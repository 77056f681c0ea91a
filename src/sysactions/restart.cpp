/*
 * Restarts the machine through a chain of platform steps, each run only while the result is still
 * 0, so the first error reaches the caller.
 */
#include "sysactions/restart.h"

#include "platform/platform.h"

std::int32_t RestartSystem() {
    platform::TokenHandle token = 0;
    int result = platform::OpenProcessTokenForAdjust(&token);
    if (result != 0) return result;
    platform::PrivilegeId privilege;
    result = platform::LookupShutdownPrivilege(&privilege);
    if (result == 0) result = platform::AdjustShutdownPrivilege(token, privilege, true);
    if (result == 0) result = platform::InitiateImmediateRestart();
    if (result == 0) result = platform::AdjustShutdownPrivilege(token, privilege, false);
    // Failures behind the opening also arrive here.
    platform::CloseToken(token);
    return result;
}
