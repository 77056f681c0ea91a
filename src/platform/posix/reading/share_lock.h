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

}  // namespace platform
