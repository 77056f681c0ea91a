// The host layer's stand-in for the Windows share modes, in one place. A file
// the run holds (the argument file, the run log) carries two locks on its own
// open file description: a whole-file open-file-description write lock and a
// whole-file flock, so that a holder of either kind keeps the run out and the
// run keeps out every host-layer copy, truncation or delete, and programs that
// only know one kind of lock see it too. It stands with the reading functions:
// the simulated machine asks who holds a file, and never takes a lock.
#pragma once

namespace platform {

/// Takes both locks on `descriptor` (open for writing) without waiting.
/// 0; EAGAIN when another open file description holds either kind of lock
/// (then neither is kept); otherwise the errno of the failed call.
int TakeShareLock(int descriptor);
/// True when another open file description holds a lock of either kind on
/// the file, shared or exclusive. `descriptor` is one of the caller's own that
/// holds no lock.
bool HeldByShareLock(int descriptor);

/// Remembers the file of `descriptor` as the run log this process holds.
/// Another run may hold the log's lock, and the lock ends with that run: the
/// file's identity keeps the log out of this run's copies, truncations and
/// deletes for as long as it is open here.
void RememberRunLog(int descriptor);
/// Forgets the run log once it is closed.
void ForgetRunLog();
/// True when `descriptor` is open on the run log this process holds.
bool IsRunLog(int descriptor);

}  // namespace platform
