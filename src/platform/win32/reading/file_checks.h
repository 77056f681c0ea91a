// What the Win32 layer's calls and the reading functions that ask what those
// calls would meet do alike.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdio>

namespace platform {

/// The size of the file open on `handle`, which it closes. 0 or the error code.
int ProbeOpenHandle(HANDLE handle, std::uint64_t* size);

/// Why the run log may not be the file open on `handle` (opened with
/// FILE_FLAG_OPEN_REPARSE_POINT, so a link is the link itself): access denied
/// for a reparse point, a directory, anything not on a disk and a file with
/// more than one link, whose bytes another name shares; 0 for a plain file of
/// one link.
int RunLogRefusal(HANDLE handle);

/// A runtime stream of `mode` ("r", "w" or "a", then "+" and "b" as needed)
/// on `path`, opened through the wide call with `share` and as a handle no
/// command inherits. Null when it cannot be opened (the last error tells why).
std::FILE* OpenSharedStream(const char* path, const char* mode, DWORD share);

/// The sharing of the runtime's own opens: others may read and write; a
/// stream that only reads shares fully, deletion included.
DWORD StreamSharing(const char* mode);

}  // namespace platform
