// File copy of the host build and the destination of the staged copy. The
// agent copy gives the results CopyFileA gives where it writes them into the
// journal: a directory as source or target is refused with access denied (5),
// and so is a device, FIFO or socket, which would never end or never open; a
// file copied onto itself, or onto a file the run holds (share_lock.h), with a
// sharing violation (32) instead of being truncated.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <new>
#include <string>

#include "platform/platform.h"
#include "platform/posix/copy_target.h"
#include "platform/posix/reading/file_checks.h"
#include "platform/posix/reading/share_lock.h"
#include "platform/posix/run_log.h"
#include "platform/windows_errors.h"

namespace platform {
namespace {

// How many names of its own a replacement tries beside the file it replaces.
constexpr int kReplacementNames = 100;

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

int ReplaceByNewFile(const char* path, int flags, mode_t mode) {
    try {
        const std::string spelt(path);
        const std::size_t slash = spelt.rfind('/');
        const std::string stem = spelt.substr(0, slash == std::string::npos ? 0 : slash + 1) + "~ostmerrow-" +
                                 std::to_string(getpid()) + "-";
        for (int attempt = 0; attempt < kReplacementNames; ++attempt) {
            const std::string temporary = stem + std::to_string(attempt) + ".tmp";
            const int descriptor = open(temporary.c_str(), flags | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
            if (descriptor < 0 && errno == EEXIST) continue;
            if (descriptor < 0 || rename(temporary.c_str(), path) == 0) return descriptor;
            const int error = errno;
            close(descriptor);
            unlink(temporary.c_str());
            errno = error;
            return -1;
        }
        errno = EEXIST;
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
    }
    return -1;
}

int OpenReplacingLink(const char* path, int flags, mode_t mode) {
    const int descriptor = open(path, flags | O_NOFOLLOW, mode);
    if (descriptor >= 0 || errno != ELOOP) return descriptor;
    return ReplaceByNewFile(path, flags, mode);
}

// The destination is emptied only once it holds the share lock, so a file the
// run holds is refused untouched; the lock stays while the copy writes. A
// destination with more than one link shares its bytes with a file elsewhere:
// a staged copy replaces it by a new file instead of emptying it. A read-only
// file is refused with access denied whether the permissions refuse the open
// or let it be opened (root); where the copy follows a link, that file is the
// link's target.
int OpenCopyTarget(const char* path, mode_t mode, LinkAtTarget links, int* descriptor) {
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK;
    const bool follow = links == LinkAtTarget::Follow;
    int to = follow ? open(path, flags, mode) : OpenReplacingLink(path, flags, mode);
    struct stat info = {};
    if (to < 0) {
        const int error = errno;
        const bool readOnly =
            error == EACCES && (follow ? stat(path, &info) : lstat(path, &info)) == 0 && IsReadOnlyFile(info);
        return readOnly ? kErrorAccessDenied : error;
    }
    int result = 0;
    if (fstat(to, &info) != 0) result = errno;
    else if (!S_ISREG(info.st_mode) || IsReadOnlyFile(info)) result = kErrorAccessDenied;
    else if (IsRunLog(to)) result = kErrorSharingViolation;
    else if ((result = TakeShareLock(to)) == EAGAIN) result = kErrorSharingViolation;
    if (result == 0 && links == LinkAtTarget::Replace && info.st_nlink > 1) {
        close(to);
        to = ReplaceByNewFile(path, flags, mode);
        if (to < 0) return errno;
        result = TakeShareLock(to);
    } else if (result == 0 && info.st_size > 0) {
        // A file that is empty already is not truncated: that would make some
        // file systems (ext4) push the whole copy to the disk when it is
        // closed, which costs more than the copy itself.
        if (ftruncate(to, 0) != 0) result = errno;
    }
    if (result != 0) {
        close(to);
        return result;
    }
    *descriptor = to;
    return 0;
}

std::FILE* OpenCopyDestination(const char* path) {
    int descriptor = -1;
    if (OpenCopyTarget(path, 0666, LinkAtTarget::Replace, &descriptor) != 0) return nullptr;
    std::FILE* stream = fdopen(descriptor, "wb");
    if (stream == nullptr) close(descriptor);
    return stream;
}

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
        int to = -1;
        result = OpenCopyTarget(destination, sourceInfo.st_mode & 07777, LinkAtTarget::Follow, &to);
        if (result == 0) {
            result = CopyBytes(from, to);
            if (close(to) != 0 && result == 0) result = errno;
        }
    }
    close(from);
    return result;
}

}  // namespace platform
