// What the Win32 layer's calls and the reading functions that ask what those
// calls would meet do alike.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdio>

namespace platform {

/// The size of the file open on `handle`, which it closes. 0 or the error code.
int ProbeOpenHandle(HANDLE handle, std::uint64_t* size);

/// A runtime stream of `mode` ("r", "w" or "a", then "+" and "b" as needed)
/// on `path`, opened through the wide call with `share` and as a handle no
/// command inherits. Null when it cannot be opened (the last error tells why).
std::FILE* OpenSharedStream(const char* path, const char* mode, DWORD share);

/// Whether the file that `info` describes may be the run log: 0 for a file
/// of one link that is no reparse point (a link elsewhere). Otherwise
/// ERROR_ACCESS_DENIED for a reparse point or a directory, and
/// ERROR_TOO_MANY_LINKS for a file with a second hard link, whose bytes a
/// file elsewhere shares.
int RunLogFileRefusal(const BY_HANDLE_FILE_INFORMATION& info);

/// The sharing of the runtime's own opens: others may read and write; a
/// stream that only reads shares fully, deletion included.
DWORD StreamSharing(const char* mode);

}  // namespace platform
