// The real layers answer these calls from the real machine as it stands (see
// real_machine.h); the simulated machine answers them from its own changes
// first.
#include "platform/platform.h"
#include "platform/real_machine.h"

namespace platform {

bool PathExists(const char* path) { return real::PathExists(path); }

int ListDirectory(const char* directory, const std::function<bool(const char* name, bool isDirectory)>& visit,
                  const std::function<void(const char* name)>& passOver) {
    return real::ListDirectory(directory, visit, passOver);
}

bool IsSameFile(const char* first, const char* second) { return real::IsSameFile(first, second); }

bool GetEnvironmentValue(const char* name, std::string* value) { return real::EnvironmentValue(name, value); }

}  // namespace platform
