// File streams whose descriptors the commands do not inherit ("e": closed on
// exec).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>

#include "platform/platform.h"

namespace platform {

std::FILE* OpenFileStream(const char* path, const char* mode) {
    char closedOnExec[8];
    // Modes of up to six characters fit with the "e" and the terminating zero: "rb" becomes "rbe".
    // A longer one would silently lose the "e".
    std::snprintf(closedOnExec, sizeof closedOnExec, "%se", mode);
    return std::fopen(path, closedOnExec);
}

std::FILE* OpenRegularFile(const char* path, std::uint64_t* size, bool* notRegular) {
    *notRegular = false;
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    const int descriptor = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) return nullptr;
    struct stat info = {};
    std::FILE* stream = nullptr;
    if (fstat(descriptor, &info) == 0) {
        *notRegular = !S_ISREG(info.st_mode);
        // Once the file is known to be regular, clearing the status flags drops O_NONBLOCK;
        // F_SETFL leaves the access mode alone.
        if (!*notRegular && fcntl(descriptor, F_SETFL, 0) == 0) stream = fdopen(descriptor, "rb");
    }
    // Also reached for a directory or FIFO: *notRegular is then true, and errno does not tell the
    // reason.
    if (stream == nullptr) {
        const int error = errno;
        close(descriptor);
        errno = error;
        return nullptr;
    }
    *size = static_cast<std::uint64_t>(info.st_size);
    return stream;
}

std::FILE* CreateNewFileStream(const char* path, bool* nameTaken) {
    *nameTaken = false;
    // O_EXCL makes check and creation one step; even a dangling link counts as a taken name.
    const int descriptor = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        *nameTaken = errno == EEXIST;
        return nullptr;
    }
    std::FILE* stream = fdopen(descriptor, "wb");
    if (stream == nullptr) {
        const int error = errno;
        close(descriptor);
        // This call created the file, so removing it frees the name again.
        unlink(path);
        errno = error;
    }
    return stream;
}

// Links are followed; a directory gives true, a missing path false.
bool IsSpecialFile(const char* path) {
    struct stat info = {};
    return stat(path, &info) == 0 && !S_ISREG(info.st_mode);
}

}  // namespace platform
