// The restart of the simulated machine: noted for the run, never carried out.
// Without the privilege the adjustment fails as it does on Windows (1314).
#include "platform/simulated/simulated_machine.h"
#include "platform/windows_errors.h"

namespace platform {

int OpenProcessTokenForAdjust(TokenHandle* token) {
    *token = 1;
    return 0;
}

// The simulated token knows the one privilege.
int LookupShutdownPrivilege(PrivilegeId* privilege) {
    *privilege = PrivilegeId{};
    return 0;
}

int AdjustShutdownPrivilege(TokenHandle, const PrivilegeId&, bool) {
    return Machine().restartPrivilege ? 0 : kErrorPrivilegeNotHeld;
}

int InitiateImmediateRestart() {
    Machine().run.restartedNow = true;
    return 0;
}

void CloseToken(TokenHandle) {}

}  // namespace platform
