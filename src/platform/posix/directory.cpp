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
#include "platform/posix/reading/file_checks.h"
#include "platform/posix/reading/share_lock.h"
#include "platform/posix/run_log.h"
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
    const int descriptor =
        createIfMissing ? OpenReplacingLink(path, kProbeOpenFlags | O_CREAT, 0666) : open(path, kProbeOpenFlags);
    if (descriptor < 0) return errno;
    if (IsRunLog(descriptor)) {
        close(descriptor);
        return kErrorSharingViolation;
    }
    return ProbeOpenFile(descriptor, size);
}

}  // namespace platform
