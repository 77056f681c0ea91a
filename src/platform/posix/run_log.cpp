// The run log on the host: a stream of the C library (program_output.cpp
// writes it), with the share-lock stand-in on its file and its identity
// remembered while it is open.
#include "platform/posix/run_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>

#include "platform/platform.h"
#include "platform/posix/reading/file_checks.h"
#include "platform/posix/reading/share_lock.h"

namespace platform {

namespace {

struct FileIdentity {
    bool known = false;
    dev_t device = 0;
    ino_t inode = 0;
};

FileIdentity& RunLogIdentity() {
    static FileIdentity identity;
    return identity;
}

}  // namespace

// Only a regular file of one link: never through a symbolic link (whose
// target could be any file the user may write), never a FIFO or device that
// could keep the run waiting, never a file whose bytes another name shares.
// Close-on-exec, so no command inherits the log and its locks.
LogFile OpenLogFile(const char* path) {
    const int descriptor = open(path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (descriptor < 0) return kNoLogFile;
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
        return kNoLogFile;
    }
    RunLogIdentity() = {true, info.st_dev, info.st_ino};
    return reinterpret_cast<LogFile>(stream);
}

void CloseLogFile(LogFile log) {
    RunLogIdentity() = FileIdentity();
    std::fclose(reinterpret_cast<std::FILE*>(log));
}

bool IsRunLog(int descriptor) {
    const FileIdentity& log = RunLogIdentity();
    struct stat info = {};
    return log.known && fstat(descriptor, &info) == 0 && info.st_dev == log.device && info.st_ino == log.inode;
}

}  // namespace platform
