// The run log as this process holds it. Its share mode lets another run append
// its own block, so it no longer refuses a copy over the log or its
// truncation: the log's identity (volume and file index) does.
#pragma once

#include <windows.h>

namespace platform {

/// Remembers the file of `handle` as the run log this process holds.
void RememberRunLog(HANDLE handle);
/// Forgets the run log once it is closed.
void ForgetRunLog();
/// True when `path` names the run log this process holds.
bool IsRunLog(const char* path);

}  // namespace platform
