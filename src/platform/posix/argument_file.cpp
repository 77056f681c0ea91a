// The argument file on POSIX: the share modes are open-file-description locks
// (a whole-file write lock taken without waiting, so a second run on the same
// file is refused with EAGAIN), the mapping an mmap of the whole file.
#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"

namespace platform {

int OpenArgumentFile(const char* path, bool /*shareRead*/, ArgumentFile* file) {
    const int descriptor = open(path, O_RDWR | O_CLOEXEC);
    if (descriptor < 0) return errno;
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    if (fcntl(descriptor, F_OFD_SETLK, &lock) != 0) {
        const int error = (errno == EACCES) ? EAGAIN : errno;
        close(descriptor);
        return error;
    }
    file->file = descriptor;
    return 0;
}

int CreateArgumentFileMapping(ArgumentFile* file) {
    struct stat info = {};
    if (fstat(static_cast<int>(file->file), &info) != 0) return errno;
    if (info.st_size <= 0) return EINVAL;
    file->size = static_cast<std::size_t>(info.st_size);
    return 0;
}

int MapArgumentFileView(ArgumentFile* file) {
    void* view = mmap(nullptr, file->size, PROT_READ | PROT_WRITE, MAP_SHARED,
                      static_cast<int>(file->file), 0);
    if (view == MAP_FAILED) return errno;
    file->view = static_cast<char*>(view);
    return 0;
}

int FlushArgumentFileView(ArgumentFile* file) {
    if (file->view == nullptr) return 0;
    return msync(file->view, file->size, MS_SYNC) == 0 ? 0 : errno;
}

int ArgumentFileSizeNow(const ArgumentFile* file, std::uint64_t* size) {
    struct stat info = {};
    if (fstat(static_cast<int>(file->file), &info) != 0) return errno;
    *size = static_cast<std::uint64_t>(info.st_size);
    return 0;
}

void CloseArgumentFile(ArgumentFile* file) {
    if (file->view != nullptr) munmap(file->view, file->size);
    if (file->file >= 0) close(static_cast<int>(file->file));
    *file = ArgumentFile{};
}

}  // namespace platform
