// The run log on the host: a stream of the C library (program_output.cpp
// writes it), with the share-lock stand-in on its file and its identity
// remembered while it is open.
#include "platform/posix/run_log.h"

#include <sys/stat.h>
#include <cerrno>
#include <cstdio>

#include "platform/platform.h"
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

LogFile OpenLogFile(const char* path) {
    // "e": close-on-exec, so no command inherits the log and its locks.
    std::FILE* stream = std::fopen(path, "a+e");
    if (stream == nullptr) return kNoLogFile;
    // Held by another run (or program): this run appends its own block
    // without the lock, so that a run that is refused leaves its trace.
    const int error = TakeShareLock(fileno(stream));
    if (error != 0 && error != EAGAIN) {
        std::fclose(stream);
        errno = error;
        return kNoLogFile;
    }
    struct stat info = {};
    if (fstat(fileno(stream), &info) == 0) RunLogIdentity() = {true, info.st_dev, info.st_ino};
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
