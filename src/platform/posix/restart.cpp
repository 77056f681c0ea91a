// The machine restart of the host build: it never restarts the host. The
// shutdown privilege is held only when OSTMERROW_RESTART_LOG names a file, and
// each restart appends the line "restart" to that file. Without the variable
// the privilege is not held (1314), as for an account without it on Windows.
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"
#include "platform/windows_errors.h"

namespace platform {
namespace {

// The shutdown privilege's identifier on Windows.
constexpr std::uint32_t kShutdownPrivilegeLow = 19;

// The process token: a restart needs the privilege enabled in it, as on Windows.
struct SimulatedToken {
    bool shutdownEnabled = false;
};
SimulatedToken processToken;

const char* RestartLogPath() {
    const char* path = std::getenv("OSTMERROW_RESTART_LOG");
    return path != nullptr && path[0] != '\0' ? path : nullptr;
}

}  // namespace

int OpenProcessTokenForAdjust(TokenHandle* token) {
    *token = reinterpret_cast<TokenHandle>(&processToken);
    return 0;
}

int LookupShutdownPrivilege(PrivilegeId* privilege) {
    privilege->low = kShutdownPrivilegeLow;
    privilege->high = 0;
    return 0;
}

int AdjustShutdownPrivilege(TokenHandle token, const PrivilegeId& privilege, bool enable) {
    if (RestartLogPath() == nullptr || privilege.low != kShutdownPrivilegeLow || privilege.high != 0) {
        return kErrorPrivilegeNotHeld;
    }
    reinterpret_cast<SimulatedToken*>(token)->shutdownEnabled = enable;
    return 0;
}

int InitiateImmediateRestart() {
    const char* path = RestartLogPath();
    if (path == nullptr || !processToken.shutdownEnabled) return kErrorPrivilegeNotHeld;
    std::FILE* log = std::fopen(path, "ab");
    if (log == nullptr) return errno;
    const bool written = std::fputs("restart\n", log) >= 0;
    return std::fclose(log) == 0 && written ? 0 : EIO;
}

// The process token lives as long as the process; there is nothing to release.
void CloseToken(TokenHandle) {}

}  // namespace platform
