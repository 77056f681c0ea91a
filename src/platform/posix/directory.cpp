// Directory listing, deletion and size probes on POSIX. Windows refuses to open
// or delete a file that another handle holds without sharing; the host layer
// holds those share modes as open-file-description locks (see the argument
// file), so the probe and the deletion look for such a lock first.
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"

namespace platform {

namespace {

// True when some open file description holds a lock on the file, as the
// argument file's does while a run has it open.
bool HeldByLock(int descriptor) {
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    return fcntl(descriptor, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

}  // namespace

int ListDirectory(const char* directory,
                  const std::function<bool(const char* name, bool isDirectory)>& visit) {
    DIR* listing = opendir(directory);
    if (listing == nullptr) return errno;
    while (const dirent* entry = readdir(listing)) {
        struct stat info = {};
        const bool isDirectory = fstatat(dirfd(listing), entry->d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
        if (!visit(entry->d_name, isDirectory)) break;
    }
    closedir(listing);
    return 0;
}

int RemoveFile(const char* path) {
    const int descriptor = open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (descriptor >= 0) {
        const bool locked = HeldByLock(descriptor);
        close(descriptor);
        if (locked) return EBUSY;
    }
    return unlink(path) == 0 ? 0 : errno;
}

int RenameFileReplacing(const char* source, const char* destination) {
    return rename(source, destination) == 0 ? 0 : errno;
}

int ProbeFileSize(const char* path, bool createIfMissing, std::uint64_t* size) {
    // O_NONBLOCK: a FIFO must not block the probe; it then fails at the seek.
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (createIfMissing ? O_CREAT : 0);
    const int descriptor = open(path, flags, 0666);
    if (descriptor < 0) return errno;
    struct stat info = {};
    int error = 0;
    if (fstat(descriptor, &info) != 0) error = errno;
    else if (S_ISDIR(info.st_mode)) error = EISDIR;
    else if (HeldByLock(descriptor)) error = EAGAIN;
    if (error == 0) {
        const off_t end = lseek(descriptor, 0, SEEK_END);
        if (end < 0) error = errno;
        else *size = static_cast<std::uint64_t>(end);
    }
    close(descriptor);
    return error;
}

bool IsSameFile(const char* first, const char* second) {
    struct stat firstInfo = {};
    struct stat secondInfo = {};
    return stat(first, &firstInfo) == 0 && stat(second, &secondInfo) == 0 &&
           firstInfo.st_dev == secondInfo.st_dev && firstInfo.st_ino == secondInfo.st_ino;
}

}  // namespace platform
