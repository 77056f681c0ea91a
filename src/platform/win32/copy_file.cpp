#include <windows.h>

#include "platform/platform.h"

namespace platform {

int CopyFileReplacing(const char* source, const char* destination) {
    return CopyFileA(source, destination, FALSE) ? 0 : static_cast<int>(GetLastError());
}

}  // namespace platform
