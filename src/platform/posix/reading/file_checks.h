// Checks of the host's files that the host layer's calls make and that the
// reading functions make again when asked what those calls would meet.
#pragma once

#include <dirent.h>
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

/// Why the run log may not be the entry of `info` (lstat of its name, or fstat
/// once opened without following a link): ELOOP for a symbolic link, EISDIR
/// for a directory, ENXIO for a FIFO, socket or device (what opening one
/// without waiting gives), EMLINK for a file with more than one link, whose
/// bytes another name shares; 0 for a regular file of one link.
int RunLogRefusal(const struct stat& info);

/// A regular file without any write permission: read-only, as a file with the
/// read-only attribute on Windows, and refused as a copy's destination even
/// where the user could write it all the same (root).
bool IsReadOnlyFile(const struct stat& info);

/// Opens `path` with `flags` without changing its access time where the
/// system lets this process ask so (O_NOATIME: the file's owner, or a process
/// that may act as any owner); elsewhere an ordinary open, which may. -1
/// with errno on failure.
int OpenKeepingAccessTime(const char* path, int flags);

/// A listing of `directory` that opens nothing but a directory (O_DIRECTORY)
/// and keeps its access time as OpenKeepingAccessTime does. Null with errno
/// on failure.
DIR* OpenListingKeepingAccessTime(const char* directory);

}  // namespace platform
