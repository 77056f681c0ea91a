// Deletion, renaming and size probes on POSIX.
// Windows refuses to open for writing or to delete a file that another handle
// holds without sharing; the host layer holds those share modes with the
// share-lock stand-in (share_lock.h), so these calls look for it first and
// answer 32 as Windows does.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include "platform/platform.h"
#include "platform/posix/copy_target.h"
#include "platform/posix/share_lock.h"
#include "platform/windows_errors.h"

namespace platform {

int RemoveFile(const char* path) {
    const int descriptor = open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (descriptor >= 0) {
        const bool held = HeldByShareLock(descriptor) || IsRunLog(descriptor);
        close(descriptor);
        if (held) return kErrorSharingViolation;
    }
    return unlink(path) == 0 ? 0 : errno;
}

int RenameFileReplacing(const char* source, const char* destination) {
    return rename(source, destination) == 0 ? 0 : errno;
}

int ProbeFileSize(const char* path, bool createIfMissing, std::uint64_t* size) {
    // O_NONBLOCK: a FIFO must not block the probe; it then fails at the seek.
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
    const int descriptor = createIfMissing ? OpenReplacingLink(path, flags | O_CREAT, 0666) : open(path, flags);
    if (descriptor < 0) return errno;
    struct stat info = {};
    int error = 0;
    if (fstat(descriptor, &info) != 0) error = errno;
    else if (S_ISDIR(info.st_mode)) error = EISDIR;
    else if (HeldByShareLock(descriptor) || IsRunLog(descriptor)) error = kErrorSharingViolation;
    if (error == 0) {
        const off_t end = lseek(descriptor, 0, SEEK_END);
        if (end < 0) error = errno;
        else *size = static_cast<std::uint64_t>(end);
    }
    close(descriptor);
    return error;
}

bool PathExists(const char* path) {
    struct stat info = {};
    return stat(path, &info) == 0;
}

}  // namespace platform
