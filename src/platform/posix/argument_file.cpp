// The files the run holds open on POSIX. Their share modes are the share-lock
// stand-in: a second run on the same argument file, or any holder of a lock on
// it, is refused with EAGAIN. The argument file's mapping is an mmap of the
// whole file.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>

#include "platform/platform.h"
#include "platform/posix/reading/file_checks.h"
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

// Only a regular file of one link: never through a symbolic link (whose
// target could be any file the user may write), never a FIFO or device that
// could keep the run waiting, never a file whose bytes another name shares.
// Close-on-exec, so no command inherits the log and its locks.
std::FILE* OpenLogFile(const char* path) {
    const int descriptor = open(path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (descriptor < 0) return nullptr;
    struct stat info = {};
    int error = fstat(descriptor, &info) != 0 ? errno : RunLogRefusal(info);
    if (error == 0 && fcntl(descriptor, F_SETFL, O_APPEND) != 0) error = errno;
    // Held by another run (or program): this run appends its own block
    // without the lock, so that a run that is refused leaves its trace.
    if (error == 0 && (error = TakeShareLock(descriptor)) == EAGAIN) error = 0;
    std::FILE* stream = error == 0 ? fdopen(descriptor, "a") : nullptr;
    if (stream == nullptr) {
        if (error == 0) error = errno;
        close(descriptor);
        errno = error;
        return nullptr;
    }
    RememberRunLog(descriptor);
    return stream;
}

void CloseLogFile(std::FILE* log) {
    ForgetRunLog();
    std::fclose(log);
}

}  // namespace platform
