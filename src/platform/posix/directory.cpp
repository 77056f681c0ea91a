// Directory listing, deletion and size probes on POSIX.
// Windows refuses to open for writing or to delete a file that another handle
// holds without sharing; the host layer holds those share modes with the
// share-lock stand-in (share_lock.h), so these calls look for it first and
// answer 32 as Windows does. A Windows listing holds files and directories
// only, so devices, FIFOs and sockets are left out of it.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "platform/listing_loop.h"
#include "platform/platform.h"
#include "platform/posix/copy_target.h"
#include "platform/posix/share_lock.h"
#include "platform/windows_errors.h"

namespace platform {

int ListDirectory(const char* directory, const std::function<bool(const char* name, bool isDirectory)>& visit,
                  const std::function<void(const char* name)>& passOver) {
    DIR* listing = opendir(directory);
    if (listing == nullptr) return errno;
    // readdir tells the end from a failure only through errno.
    constexpr int kEndOfListing = -1;
    const dirent* entry = nullptr;
    const auto next = [&]() {
        errno = 0;
        entry = readdir(listing);
        if (entry != nullptr) return 0;
        return errno != 0 ? errno : kEndOfListing;
    };
    int error = next();
    if (error == 0) {
        error = VisitListing(
            [&]() {
                // A name whose kind cannot be read (a dangling link) is listed
                // as a file: opening it fails later, as it would on Windows.
                struct stat info = {};
                const bool known = fstatat(dirfd(listing), entry->d_name, &info, 0) == 0;
                if (known && !S_ISDIR(info.st_mode) && !S_ISREG(info.st_mode)) {
                    passOver(entry->d_name);
                    return true;
                }
                return visit(entry->d_name, known && S_ISDIR(info.st_mode));
            },
            next, kEndOfListing);
    }
    closedir(listing);
    return error == kEndOfListing ? 0 : error;
}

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

// Only a separator could make a name a path; a POSIX listing holds none.
bool NameStaysAsListed(const char* /*directory*/, const char* name) { return std::strchr(name, '/') == nullptr; }

bool IsSameFile(const char* first, const char* second) {
    struct stat firstInfo = {};
    struct stat secondInfo = {};
    return stat(first, &firstInfo) == 0 && stat(second, &secondInfo) == 0 && firstInfo.st_dev == secondInfo.st_dev &&
           firstInfo.st_ino == secondInfo.st_ino;
}

}  // namespace platform
