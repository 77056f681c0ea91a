// The agent service's configuration as the stand-in layers hand it over: a
// header of fixed size, then the program path, in the caller's buffer.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/windows_errors.h"

namespace platform {

/// What the configuration needs beside the program path and its terminating zero.
constexpr std::uint32_t kServiceConfigHeaderSize = 64;

/// Writes the configuration with `path` into `buffer` and points `binaryPath`
/// at the path in it. 0, or kErrorInsufficientBuffer when `bufferSize` cannot
/// hold it.
inline int WriteServiceConfiguration(const std::string& path, void* buffer, std::uint32_t bufferSize,
                                     const char** binaryPath) {
    if (bufferSize < kServiceConfigHeaderSize || bufferSize - kServiceConfigHeaderSize < path.size() + 1) {
        return kErrorInsufficientBuffer;
    }
    char* bytes = static_cast<char*>(buffer);
    std::memset(bytes, 0, kServiceConfigHeaderSize);
    std::memcpy(bytes + kServiceConfigHeaderSize, path.c_str(), path.size() + 1);
    *binaryPath = bytes + kServiceConfigHeaderSize;
    return 0;
}

}  // namespace platform
