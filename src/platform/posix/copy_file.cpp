// File copy of the host build, with the results CopyFileA gives where the
// agent copy writes them into the journal: a directory as source or target is
// refused with access denied (5), and so is a device, FIFO or socket, which
// would never end or never open; a file copied onto itself, or onto a file the
// run holds (share_lock.h), with a sharing violation (32) instead of being
// truncated.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include "platform/platform.h"
#include "platform/posix/share_lock.h"
#include "platform/windows_errors.h"

namespace platform {
namespace {

int CopyBytes(int from, int to) {
    char chunk[65536];
    for (;;) {
        const ssize_t count = read(from, chunk, sizeof chunk);
        if (count == 0) return 0;
        if (count < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        for (ssize_t done = 0; done < count;) {
            const ssize_t written = write(to, chunk + done, static_cast<std::size_t>(count - done));
            if (written < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            done += written;
        }
    }
}

// Opens the destination and empties it only once it holds the share lock, so a
// file the run holds is refused untouched; the lock stays while the copy
// writes. The descriptor, or -1 with the result.
int OpenDestination(const char* destination, mode_t mode, int* result) {
    const int to = open(destination, O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, mode);
    if (to < 0) {
        *result = errno;
        return -1;
    }
    struct stat info = {};
    if (fstat(to, &info) != 0) *result = errno;
    else if (!S_ISREG(info.st_mode)) *result = kErrorAccessDenied;
    else if ((*result = TakeShareLock(to)) == EAGAIN) *result = kErrorSharingViolation;
    else if (*result == 0 && ftruncate(to, 0) != 0) *result = errno;
    if (*result == 0) return to;
    close(to);
    return -1;
}

}  // namespace

int CopyFileReplacing(const char* source, const char* destination) {
    const int from = open(source, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (from < 0) return errno;
    struct stat sourceInfo = {};
    struct stat targetInfo = {};
    int result = 0;
    if (fstat(from, &sourceInfo) != 0) {
        result = errno;
    } else if (!S_ISREG(sourceInfo.st_mode)) {
        result = kErrorAccessDenied;
    } else if (stat(destination, &targetInfo) == 0) {
        if (!S_ISREG(targetInfo.st_mode)) result = kErrorAccessDenied;
        else if (targetInfo.st_dev == sourceInfo.st_dev && targetInfo.st_ino == sourceInfo.st_ino) {
            result = kErrorSharingViolation;
        }
    }
    if (result == 0) {
        const int to = OpenDestination(destination, sourceInfo.st_mode & 07777, &result);
        if (to >= 0) {
            result = CopyBytes(from, to);
            if (close(to) != 0 && result == 0) result = errno;
        }
    }
    close(from);
    return result;
}

}  // namespace platform
