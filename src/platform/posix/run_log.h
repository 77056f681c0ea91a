// The run log as the host layer holds it: opened, written and closed in
// run_log.cpp, which also knows it again by its identity.
#pragma once

namespace platform {

/// True when `descriptor` is open on the run log this process holds. Another
/// run may hold the log's share lock, and the lock ends with that run: the
/// file's identity keeps the log out of this run's copies, truncations and
/// deletes for as long as it is open here (32, as on Windows).
bool IsRunLog(int descriptor);

}  // namespace platform
