// File copy of the host build, with the results CopyFileA gives where the
// agent copy writes them into the journal: a directory as source or target is
// refused with access denied (5), and a file copied onto itself with a sharing
// violation (32) instead of being truncated.
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"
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

}  // namespace

int CopyFileReplacing(const char* source, const char* destination) {
    const int from = open(source, O_RDONLY | O_CLOEXEC);
    if (from < 0) return errno;
    struct stat sourceInfo = {};
    struct stat targetInfo = {};
    int result = 0;
    if (fstat(from, &sourceInfo) != 0) {
        result = errno;
    } else if (S_ISDIR(sourceInfo.st_mode)) {
        result = kErrorAccessDenied;
    } else if (stat(destination, &targetInfo) == 0) {
        if (S_ISDIR(targetInfo.st_mode)) result = kErrorAccessDenied;
        else if (targetInfo.st_dev == sourceInfo.st_dev && targetInfo.st_ino == sourceInfo.st_ino) {
            result = kErrorSharingViolation;
        }
    }
    if (result == 0) {
        const int to = open(destination, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, sourceInfo.st_mode & 07777);
        if (to < 0) {
            result = errno;
        } else {
            result = CopyBytes(from, to);
            if (close(to) != 0 && result == 0) result = errno;
        }
    }
    close(from);
    return result;
}

}  // namespace platform
