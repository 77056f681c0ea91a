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

struct FileIdentity {
    bool known = false;
    dev_t device = 0;
    ino_t inode = 0;
};

FileIdentity& RunLogIdentity() {
    static FileIdentity identity;
    return identity;
}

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

void RememberRunLog(int descriptor) {
    struct stat info = {};
    if (fstat(descriptor, &info) != 0) return;
    RunLogIdentity() = {true, info.st_dev, info.st_ino};
}

void ForgetRunLog() { RunLogIdentity() = FileIdentity(); }

bool IsRunLog(int descriptor) {
    const FileIdentity& log = RunLogIdentity();
    struct stat info = {};
    return log.known && fstat(descriptor, &info) == 0 && info.st_dev == log.device && info.st_ino == log.inode;
}

}  // namespace platform
