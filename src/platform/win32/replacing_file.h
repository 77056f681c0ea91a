// A new file in place of whatever holds its name.
#pragma once

#include <windows.h>

namespace platform {

/// A new empty file at `path`, opened with `access` and `share` (deletion
/// always shared). Whatever holds the name already, a file or a link to one
/// elsewhere, is replaced by it rather than opened, so nothing is written
/// through a link. INVALID_HANDLE_VALUE with the last error set on failure
/// (for a file that is held open without shared deletion too).
HANDLE CreateReplacing(const char* path, DWORD access, DWORD share);

}  // namespace platform
