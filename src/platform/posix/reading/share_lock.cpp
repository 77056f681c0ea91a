#include "platform/posix/reading/share_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <cerrno>

namespace platform {

namespace {

struct flock WholeFile(short type) {
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    return lock;
}

// A refusal reads EAGAIN whichever call gave it (fcntl may say EACCES,
// flock says EWOULDBLOCK).
int Refusal(int error) { return (error == EACCES || error == EWOULDBLOCK) ? EAGAIN : error; }

}  // namespace

int TakeShareLock(int descriptor) {
    struct flock lock = WholeFile(F_WRLCK);
    if (fcntl(descriptor, F_OFD_SETLK, &lock) != 0) return Refusal(errno);
    if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        const int error = Refusal(errno);
        struct flock unlock = WholeFile(F_UNLCK);
        fcntl(descriptor, F_OFD_SETLK, &unlock);
        return error;
    }
    return 0;
}

bool HeldByShareLock(int descriptor) {
    struct flock lock = WholeFile(F_WRLCK);
    if (fcntl(descriptor, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK) return true;
    // flock has no query: an exclusive try on this descriptor's own open file
    // description fails exactly when another holds a flock, and is let go at once.
    if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) return errno == EWOULDBLOCK;
    flock(descriptor, LOCK_UN);
    return false;
}

}  // namespace platform
