// A runtime file stream over a file handle the layer opened itself.
#pragma once

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <cstdio>

namespace platform {

/// The stream of `mode` over `handle`, with the runtime descriptor `flags`
/// (_O_NOINHERIT and the access and text or binary flags). The stream owns
/// the handle; when none can be made, the handle is closed and the result null.
inline std::FILE* StreamOfHandle(HANDLE handle, int flags, const char* mode) {
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags);
    if (descriptor == -1) {
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* stream = _fdopen(descriptor, mode);
    if (stream == nullptr) _close(descriptor);
    return stream;
}

}  // namespace platform
