// The run log as the Windows layer holds it: opened, written and closed in
// run_log.cpp, which also knows it again by its identity.
#pragma once

namespace platform {

/// True when `path` names the run log this process holds. Its share mode
/// lets another run append its own block, so it no longer refuses a copy
/// over the log or its truncation: the log's identity (volume and file index)
/// does, with 32 while it is open.
bool IsRunLog(const char* path);

}  // namespace platform
