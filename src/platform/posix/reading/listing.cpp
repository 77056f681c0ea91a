// Directory listing and file identity on POSIX. A Windows listing
// holds files and directories only, so devices, FIFOs and sockets are left out
// of it.
#include <dirent.h>
#include <sys/stat.h>
#include <cerrno>
#include <cstring>

#include "platform/listing_loop.h"
#include "platform/platform.h"
#include "platform/posix/reading/file_checks.h"
#include "platform/real_machine.h"

namespace platform {

namespace {

bool IsListedDirectory(const dirent& entry) {
    return entry.d_type == DT_DIR || std::strcmp(entry.d_name, ".") == 0 || std::strcmp(entry.d_name, "..") == 0;
}

}  // namespace

// Only a separator could make a name a path; a POSIX listing holds none.
bool NameStaysAsListed(const char* /*directory*/, const char* name) { return std::strchr(name, '/') == nullptr; }

int real::ListDirectory(const char* directory, const std::function<bool(const char* name, bool isDirectory)>& visit,
                        const std::function<void(const char* name)>& passOver) {
    DIR* listing = OpenListingKeepingAccessTime(directory);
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
                // as a file: opening it fails later, as it would on Windows. A
                // directory that may be read but not searched hides every
                // kind: the listing's own type still tells its directories,
                // "." and ".." above all.
                struct stat info = {};
                const bool known = fstatat(dirfd(listing), entry->d_name, &info, 0) == 0;
                if (known && !S_ISDIR(info.st_mode) && !S_ISREG(info.st_mode)) {
                    passOver(entry->d_name);
                    return true;
                }
                return visit(entry->d_name, known ? S_ISDIR(info.st_mode) : IsListedDirectory(*entry));
            },
            next, kEndOfListing);
    }
    closedir(listing);
    return error == kEndOfListing ? 0 : error;
}

bool real::IsSameFile(const char* first, const char* second) {
    struct stat firstInfo = {};
    struct stat secondInfo = {};
    return stat(first, &firstInfo) == 0 && stat(second, &secondInfo) == 0 && firstInfo.st_dev == secondInfo.st_dev &&
           firstInfo.st_ino == secondInfo.st_ino;
}

}  // namespace platform
