// The argument file on POSIX. Its share mode is the share-lock stand-in: a
// second run on the same argument file, or any holder of a lock on it, is
// refused with EAGAIN. Its mapping is an mmap of the whole file.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include "platform/platform.h"
#include "platform/posix/reading/share_lock.h"

namespace platform {

int OpenArgumentFile(const char* path, bool /*shareRead*/, ArgumentFile* file) {
    const int descriptor = open(path, O_RDWR | O_CLOEXEC);
    if (descriptor < 0) return errno;
    const int error = TakeShareLock(descriptor);
    if (error != 0) {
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
    void* view = mmap(nullptr, file->size, PROT_READ | PROT_WRITE, MAP_SHARED, static_cast<int>(file->file), 0);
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
