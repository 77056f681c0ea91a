#include "platform/posix/reading/share_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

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

// flock has no query, and trying one would take it for a moment, long enough
// to refuse a run that starts then. The system lists every lock it holds in
// /proc/locks instead (those of the processes this one can see), each flock
// with its file's device and inode; a line with "->" is a lock still waited
// for. Without /proc no flock is known.
bool HeldByFlock(int descriptor) {
    struct stat info = {};
    if (fstat(descriptor, &info) != 0) return false;
    std::FILE* locks = std::fopen("/proc/locks", "re");
    if (locks == nullptr) return false;
    bool held = false;
    char line[256];
    while (!held && std::fgets(line, sizeof line, locks) != nullptr) {
        char kind[16] = "";
        unsigned major = 0;
        unsigned minor = 0;
        unsigned long long inode = 0;
        held = std::sscanf(line, "%*d: %15s %*s %*s %*d %x:%x:%llu", kind, &major, &minor, &inode) == 4 &&
               std::strcmp(kind, "FLOCK") == 0 && makedev(major, minor) == info.st_dev && inode == info.st_ino;
        // The rest of a line longer than the buffer is no line of its own.
        while (std::strchr(line, '\n') == nullptr && std::fgets(line, sizeof line, locks) != nullptr) {
        }
    }
    std::fclose(locks);
    return held;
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
    return HeldByFlock(descriptor);
}

}  // namespace platform
