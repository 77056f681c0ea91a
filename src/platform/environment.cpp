// The part of the platform layer that is the same on every system: the C
// library reads the process environment alike on both.
#include <cstdlib>

#include "platform/platform.h"

namespace platform {

bool GetEnvironmentValue(const char* name, std::string* value) {
    const char* found = std::getenv(name);
    if (found == nullptr) return false;
    *value = found;
    return true;
}

}  // namespace platform
