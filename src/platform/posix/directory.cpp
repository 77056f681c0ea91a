// Directory listing, deletion, size probes and copy destinations on POSIX.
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
#include <cstdio>

#include "platform/listing_loop.h"
#include "platform/platform.h"
#include "platform/posix/share_lock.h"
#include "platform/windows_errors.h"

namespace platform {

namespace {

// Opens `path` without following a symbolic link in its last part: a link
// there is removed and a new file made in its place, so that nothing is read
// or written where it pointed. -1 with errno on failure.
int OpenReplacingLink(const char* path, int flags) {
    const int descriptor = open(path, flags | O_NOFOLLOW, 0666);
    if (descriptor >= 0 || errno != ELOOP) return descriptor;
    if (unlink(path) != 0) return -1;
    return open(path, flags | O_NOFOLLOW | O_CREAT | O_EXCL, 0666);
}

}  // namespace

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
        const bool held = HeldByShareLock(descriptor);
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
    const int descriptor = createIfMissing ? OpenReplacingLink(path, flags | O_CREAT) : open(path, flags);
    if (descriptor < 0) return errno;
    struct stat info = {};
    int error = 0;
    if (fstat(descriptor, &info) != 0) error = errno;
    else if (S_ISDIR(info.st_mode)) error = EISDIR;
    else if (HeldByShareLock(descriptor)) error = kErrorSharingViolation;
    if (error == 0) {
        const off_t end = lseek(descriptor, 0, SEEK_END);
        if (end < 0) error = errno;
        else *size = static_cast<std::uint64_t>(end);
    }
    close(descriptor);
    return error;
}

std::FILE* OpenCopyDestination(const char* path) {
    const int descriptor = OpenReplacingLink(path, O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) return nullptr;
    // The copy holds the share lock itself while it writes: taking it is the
    // test that nobody else holds the file, and nobody can take it meanwhile.
    struct stat info = {};
    bool usable = fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) && TakeShareLock(descriptor) == 0;
    // A file that is empty already is not truncated: that would make some file
    // systems (ext4) push the whole copy to the disk when it is closed, which
    // costs more than the copy itself.
    if (usable && info.st_size > 0) usable = ftruncate(descriptor, 0) == 0;
    std::FILE* stream = usable ? fdopen(descriptor, "wb") : nullptr;
    if (stream == nullptr) close(descriptor);
    return stream;
}

bool IsSameFile(const char* first, const char* second) {
    struct stat firstInfo = {};
    struct stat secondInfo = {};
    return stat(first, &firstInfo) == 0 && stat(second, &secondInfo) == 0 && firstInfo.st_dev == secondInfo.st_dev &&
           firstInfo.st_ino == secondInfo.st_ino;
}

}  // namespace platform
