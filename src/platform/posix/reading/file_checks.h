// Checks of the host's files that the host layer's calls make and that the
// reading functions make again when asked what those calls would meet.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>

namespace platform {

/// How a size probe opens a file: for reading only, not inherited, and
/// without waiting on a FIFO (which then fails at the seek).
constexpr int kProbeOpenFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;

/// The size of the file open on `descriptor`, which it closes: EISDIR for a
/// directory, 32 for a file a share lock holds (share_lock.h). 0 or the
/// error code.
int ProbeOpenFile(int descriptor, std::uint64_t* size);

/// A regular file without any write permission: read-only, as a file with the
/// read-only attribute on Windows, and refused as a copy's destination even
/// where the user could write it all the same (root).
bool IsReadOnlyFile(const struct stat& info);

}  // namespace platform
