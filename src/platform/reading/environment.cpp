// The process environment: the C library reads it alike on every system.
#include <cstdlib>

#include "platform/real_machine.h"

namespace platform::real {

bool EnvironmentValue(const char* name, std::string* value) {
    const char* found = std::getenv(name);
    if (found == nullptr) return false;
    *value = found;
    return true;
}

}  // namespace platform::real
