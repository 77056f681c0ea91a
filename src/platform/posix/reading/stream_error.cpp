// Why the last stream call failed. It only reads the failure, so the
// simulator takes it for its own report's stream too.
#include <cerrno>

#include "platform/platform.h"

namespace platform {

int StreamErrorCode() { return errno != 0 ? errno : EIO; }

}  // namespace platform
