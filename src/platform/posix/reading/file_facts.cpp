// The host's files as they stand, and what the host layer's calls that write
// would meet there, asked without writing: permissions through faccessat with
// the effective ids, the immutable and append-only flags, the sticky bit and
// the share-lock stand-in. Nothing but a regular file is ever opened to ask,
// no lock is taken, and what is read keeps its access time where the system
// allows.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <new>
#include <string_view>

#include "platform/platform.h"
#include "platform/posix/reading/file_checks.h"
#include "platform/posix/reading/share_lock.h"
#include "platform/real_machine.h"
#include "platform/windows_errors.h"

namespace platform {

namespace {

// The directory an absolute path's last part stands in, and that part.
struct PathParts {
    std::string directory;
    std::string name;
};

PathParts SplitPath(const std::string& absolute) {
    std::string path = absolute;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

std::string Absolute(const std::string& path) {
    std::string absolute;
    return AbsolutePath(path.c_str(), &absolute) == 0 ? absolute : path;
}

std::string DirectoryOf(const char* path) { return SplitPath(Absolute(path)).directory; }

// 0 when the effective ids may access `path` in `mode`; otherwise the errno
// (EACCES, EROFS, EPERM for an immutable file).
int AccessRefusal(const std::string& path, int mode) {
    return faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) == 0 ? 0 : errno;
}

// The most links one lookup follows, the kernel's own limit: past it, ELOOP.
constexpr int kMostLinksFollowed = 40;

// Where an open that follows a link in the last part of `path` creates its
// file when none stands there: the name the link leads to, a relative target
// taken from the link's own directory, through each link of a chain; `path`
// itself when it is no link. A name ending in a slash is left as it is: the
// open looks no further than its directory. 0, or the errno that following
// the links meets.
int NameCreatedThrough(const char* path, std::string* created) {
    std::string name = path;
    for (int followed = 0;; ++followed) {
        struct stat info = {};
        if (name.empty() || name.back() == '/' || lstat(name.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            *created = name;
            return 0;
        }
        if (followed == kMostLinksFollowed) return ELOOP;
        char target[PATH_MAX];
        const ssize_t length = readlink(name.c_str(), target, sizeof target);
        if (length < 0) return errno;
        if (length == 0) return ENOENT;
        if (static_cast<std::size_t>(length) == sizeof target) return ENAMETOOLONG;
        const std::string text(target, static_cast<std::size_t>(length));
        name = text.front() == '/' ? text : DirectoryOf(name.c_str()) + "/" + text;
    }
}

// True when a file stands where an open that follows links in `path` leads,
// `*info` its status. Otherwise that open creates the file where the links
// lead: `*refusal` is 0 when it may, or what it meets. A file's name with a
// slash after it, no directory to stat, goes the same way: the open refuses
// to create it.
bool FileStandsThrough(const char* path, struct stat* info, int* refusal) {
    if (stat(path, info) == 0) return true;
    *refusal = errno;
    if (*refusal == ENOENT || *refusal == ENOTDIR) {
        std::string created;
        *refusal = NameCreatedThrough(path, &created);
        if (*refusal == 0) *refusal = real::CreateRefusal(created.c_str());
    }
    return false;
}

// A descriptor for reading the regular file at `path` (a link in its last
// part followed where `followLink`), `*info` its status whenever it could be
// looked at (st_mode 0 when not). Anything else is only looked at through an
// O_PATH descriptor, which opens nothing: opening a FIFO would let a writer
// waiting on it go on, and opening a device may act on it. The file is then
// opened again through that descriptor, so it is the very file looked at,
// whatever took its name meanwhile. -1, with errno when nothing could be
// looked at or opened.
int OpenRegularFileQuietly(const char* path, bool followLink, struct stat* info) {
    *info = {};
    const int located = open(path, O_PATH | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
    if (located < 0) return -1;
    int descriptor = -1;
    if (fstat(located, info) != 0) {
        *info = {};
    } else if (S_ISREG(info->st_mode)) {
        const std::string itself = "/proc/self/fd/" + std::to_string(located);
        constexpr int kReadFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
        descriptor = OpenKeepingAccessTime(itself.c_str(), kReadFlags);
        // Without /proc: by its name, kept only when it is still that file.
        if (descriptor < 0 && errno == ENOENT) {
            descriptor = OpenKeepingAccessTime(path, kReadFlags | (followLink ? 0 : O_NOFOLLOW));
            struct stat opened = {};
            if (descriptor >= 0 &&
                (fstat(descriptor, &opened) != 0 || opened.st_dev != info->st_dev || opened.st_ino != info->st_ino)) {
                close(descriptor);
                descriptor = -1;
                *info = {};
                errno = ENOENT;
            }
        }
    }
    const int error = errno;
    close(located);
    errno = error;
    return descriptor;
}

// The immutable and append-only flags of a file.
struct KeptFlags {
    bool immutable = false;
    bool appendOnly = false;
};

// statx tells the flags without opening the file where the file system
// reports them; elsewhere FS_IOC_GETFLAGS reads them from a regular file
// opened for reading, which changes nothing either. An open for writing that
// is closed at once would write no byte, but it would still be a change
// others see: it tells watchers the file was written, breaks leases and
// keeps the file from being run meanwhile. A file system with neither way
// has no such flags.
KeptFlags FlagsOf(const char* path, bool followLink) {
    constexpr std::uint64_t kBoth = STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND;
    struct statx facts = {};
    if (statx(AT_FDCWD, path, followLink ? 0 : AT_SYMLINK_NOFOLLOW, STATX_TYPE, &facts) == 0 &&
        (facts.stx_attributes_mask & kBoth) == kBoth) {
        return {(facts.stx_attributes & STATX_ATTR_IMMUTABLE) != 0, (facts.stx_attributes & STATX_ATTR_APPEND) != 0};
    }
    struct stat info = {};
    const int descriptor = OpenRegularFileQuietly(path, followLink, &info);
    if (descriptor < 0) return {};
    int flags = 0;
    const bool known = ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
    close(descriptor);
    if (!known) return {};
    return {(flags & FS_IMMUTABLE_FL) != 0, (flags & FS_APPEND_FL) != 0};
}

// Immutable or append-only: no rename, delete or truncation whatever the
// permissions say.
bool KeptUnchanged(const char* path) {
    const KeptFlags flags = FlagsOf(path, false);
    return flags.immutable || flags.appendOnly;
}

// 0 when the effective ids may open the existing file `path` (a link
// followed) for `mode` (W_OK, with R_OK as needed) from its start: a
// read-only file system, the immutable flag and the permissions as faccessat
// tells them, then the append-only flag, which lets a file be opened for
// writing only to append. Otherwise the errno the open gives.
int OpenForWritingRefusal(const char* path, int mode) {
    if (const int refusal = AccessRefusal(path, mode)) return refusal;
    return FlagsOf(path, true).appendOnly ? EPERM : 0;
}

// True when another holds the regular file at `path` the way the host layer
// refuses with 32.
bool HeldNow(const char* path, bool followLink) {
    struct stat info = {};
    const int descriptor = OpenRegularFileQuietly(path, followLink, &info);
    if (descriptor < 0) return false;
    const bool held = HeldByShareLock(descriptor);
    close(descriptor);
    return held;
}

// What an open for reading meets at a file that is no regular file, which
// is never opened to ask: EISDIR for a directory once the host layer looks at
// it, ENXIO for a socket, and for a FIFO (or a device) the ESPIPE of its
// seek, for a FIFO has no end to seek to.
int NotRegularRefusal(const struct stat& info) {
    if (S_ISDIR(info.st_mode)) return EISDIR;
    return S_ISSOCK(info.st_mode) ? ENXIO : ESPIPE;
}

}  // namespace

int ProbeOpenFile(int descriptor, std::uint64_t* size) {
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

int RunLogRefusal(const struct stat& info) {
    if (S_ISLNK(info.st_mode)) return ELOOP;
    if (S_ISDIR(info.st_mode)) return EISDIR;
    if (!S_ISREG(info.st_mode)) return ENXIO;
    return info.st_nlink > 1 ? EMLINK : 0;
}

bool IsReadOnlyFile(const struct stat& info) {
    return S_ISREG(info.st_mode) && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool real::PathExists(const char* path) {
    struct stat info = {};
    return stat(path, &info) == 0;
}

std::string real::PathIdentity(const std::string& path) {
    const PathParts parts = SplitPath(Absolute(path));
    if (parts.name.empty()) return "/";
    if (parts.name == "." || parts.name == "..") {
        // The directory itself, as the entry that names it in its own parent.
        char* resolved = realpath((parts.directory + "/" + parts.name).c_str(), nullptr);
        if (resolved == nullptr) {
            return parts.name == "." ? PathIdentity(parts.directory)
                                     : PathIdentity(SplitPath(parts.directory).directory);
        }
        const std::string directory = resolved;
        std::free(resolved);
        return directory == "/" ? directory : PathIdentity(directory);
    }
    // An existing directory by its device and inode, which name it however a
    // path reaches it (through a link, or a bind mount); one that is missing
    // by its missing parts as they are spelt.
    struct stat info = {};
    const std::string directory = stat(parts.directory.c_str(), &info) == 0 && S_ISDIR(info.st_mode)
                                      ? "inode " + std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino)
                                      : PathIdentity(parts.directory);
    return directory + (directory.back() == '/' ? "" : "/") + parts.name;
}

// The host layer's registry is a tree of directories: names compare as spelt.
std::string real::RegistryNameForm(const std::string& name) { return name; }

int real::MissingError(const char* path) {
    struct stat info = {};
    return stat(path, &info) != 0 ? errno : ENOENT;
}

int real::ProbeFileSize(const char* path, std::uint64_t* size) {
    struct stat info = {};
    const int descriptor = OpenRegularFileQuietly(path, true, &info);
    if (descriptor >= 0) return ProbeOpenFile(descriptor, size);
    return info.st_mode != 0 ? NotRegularRefusal(info) : errno;
}

// The host layer replaces a symbolic link there: it deletes the link and
// creates the file in its place.
int real::ProbeCreateRefusal(const char* path, bool* createsFile) {
    struct stat info = {};
    const bool found = lstat(path, &info) == 0;
    *createsFile = found ? S_ISLNK(info.st_mode) : errno == ENOENT;
    if (!*createsFile) return 0;
    return found ? DeleteRefusal(path) : CreateRefusal(path);
}

// A name ending in a slash is refused once its directory is searched: an
// open creates no directory.
int real::CreateRefusal(const char* path) {
    if (*path == '\0') return ENOENT;
    const std::string directory = DirectoryOf(path);
    struct stat info = {};
    if (stat(directory.c_str(), &info) != 0) return errno;
    if (!S_ISDIR(info.st_mode)) return ENOTDIR;
    if (const int refusal = AccessRefusal(directory, X_OK)) return refusal;
    if (std::string_view(path).back() == '/') return EISDIR;
    return AccessRefusal(directory, W_OK);
}

int real::ArgumentFileRefusal(const char* path, bool /*shareRead*/) {
    struct stat info = {};
    if (stat(path, &info) != 0) return errno;
    if (S_ISDIR(info.st_mode)) return EISDIR;
    if (const int refusal = OpenForWritingRefusal(path, R_OK | W_OK)) return refusal;
    if (S_ISSOCK(info.st_mode)) return ENXIO;
    // Held by another run: its lock refuses this one.
    return HeldNow(path, true) ? EAGAIN : 0;
}

int real::WriteOpenRefusal(const char* path) {
    struct stat info = {};
    int refusal = 0;
    if (!FileStandsThrough(path, &info, &refusal)) return refusal;
    if (S_ISDIR(info.st_mode)) return EISDIR;
    return AccessRefusal(path, R_OK | W_OK);
}

// In the order the runner's open fails: a link (never followed) or a
// directory before the permissions, a FIFO, socket or device, and a second
// link, only once the permissions let the file be opened.
int real::LogOpenRefusal(const char* path) {
    struct stat info = {};
    if (lstat(path, &info) != 0) return errno == ENOENT ? CreateRefusal(path) : errno;
    if (S_ISLNK(info.st_mode) || S_ISDIR(info.st_mode)) return RunLogRefusal(info);
    if (const int refusal = AccessRefusal(path, W_OK)) return refusal;
    return RunLogRefusal(info);
}

int real::CopySourceRefusal(const char* path) {
    struct stat info = {};
    if (stat(path, &info) != 0) return errno;
    if (!S_ISREG(info.st_mode)) return kErrorAccessDenied;
    return AccessRefusal(path, R_OK);
}

// A link there, and a file with more than one link, is replaced by a new
// file renamed over it, which the directory and the deletion of what stands
// there must allow; anything but a regular file, a read-only file and a held
// file are refused as the host layer refuses them, and any other file is
// opened for writing first.
int real::CopyDestinationRefusal(const char* path) {
    struct stat info = {};
    if (lstat(path, &info) != 0) return errno == ENOENT ? CreateRefusal(path) : errno;
    if (S_ISLNK(info.st_mode)) return DeleteRefusal(path);
    if (!S_ISREG(info.st_mode) || IsReadOnlyFile(info)) return kErrorAccessDenied;
    if (const int refusal = OpenForWritingRefusal(path, W_OK)) return refusal;
    if (HeldNow(path, false)) return kErrorSharingViolation;
    return info.st_nlink > 1 ? DeleteRefusal(path) : 0;
}

// The agent copy writes the file a link there points to, and creates it
// where the link leads when it is missing.
int real::CopyFileTargetRefusal(const char* path) {
    struct stat info = {};
    int refusal = 0;
    if (!FileStandsThrough(path, &info, &refusal)) return refusal;
    if (!S_ISREG(info.st_mode)) return kErrorAccessDenied;
    refusal = OpenForWritingRefusal(path, W_OK);
    if (IsReadOnlyFile(info) && (refusal == 0 || refusal == EACCES)) return kErrorAccessDenied;
    if (refusal != 0) return refusal;
    return HeldNow(path, true) ? kErrorSharingViolation : 0;
}

int real::DeleteRefusal(const char* path) {
    if (HeldNow(path, false)) return kErrorSharingViolation;
    struct stat info = {};
    if (lstat(path, &info) != 0) return errno;
    if (S_ISDIR(info.st_mode)) return EISDIR;
    const std::string directory = DirectoryOf(path);
    if (const int refusal = AccessRefusal(directory, W_OK | X_OK)) return refusal;
    if (KeptUnchanged(path)) return EPERM;
    // In a sticky directory only the owners (and root) delete.
    struct stat directoryInfo = {};
    const uid_t user = geteuid();
    if (stat(directory.c_str(), &directoryInfo) == 0 && (directoryInfo.st_mode & S_ISVTX) != 0 && user != 0 &&
        user != info.st_uid && user != directoryInfo.st_uid) {
        return EPERM;
    }
    return 0;
}

// As the host layer's mapping: nothing of a size of 0, which a pipe, a
// device and a /proc file have, and which every file that is no regular file
// has to the system.
int real::ReadMappedBytes(const char* path, std::vector<char>* bytes) {
    struct stat info = {};
    const int descriptor = OpenRegularFileQuietly(path, true, &info);
    if (descriptor < 0) return info.st_mode != 0 ? EINVAL : errno;
    int error = 0;
    if (info.st_size <= 0) error = EINVAL;
    try {
        if (error == 0) bytes->resize(static_cast<std::size_t>(info.st_size));
    } catch (const std::bad_alloc&) {
        error = ENOMEM;
    }
    for (std::size_t done = 0; error == 0 && done < bytes->size();) {
        const ssize_t count = read(descriptor, bytes->data() + done, bytes->size() - done);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) error = errno;
        else if (count == 0) error = EIO;  // shorter than its size: no whole mapping
        else done += static_cast<std::size_t>(count);
    }
    close(descriptor);
    if (error != 0) bytes->clear();
    return error;
}

std::FILE* real::OpenFileToRead(const char* path) {
    struct stat info = {};
    const int descriptor = OpenRegularFileQuietly(path, true, &info);
    if (descriptor < 0) {
        if (info.st_mode != 0) errno = NotRegularRefusal(info);
        return nullptr;
    }
    std::FILE* stream = fdopen(descriptor, "rb");
    if (stream == nullptr) {
        const int error = errno;
        close(descriptor);
        errno = error;
    }
    return stream;
}

std::FILE* real::OpenNullDevice(const char* mode) { return std::fopen("/dev/null", mode); }

void real::SetLastErrorCode(int code) { errno = code; }

int OpenKeepingAccessTime(const char* path, int flags) {
    const int descriptor = open(path, flags | O_NOATIME);
    if (descriptor >= 0 || errno != EPERM) return descriptor;
    return open(path, flags);
}

DIR* OpenListingKeepingAccessTime(const char* directory) {
    const int descriptor = OpenKeepingAccessTime(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) return nullptr;
    DIR* listing = fdopendir(descriptor);
    if (listing == nullptr) {
        const int error = errno;
        close(descriptor);
        errno = error;
    }
    return listing;
}

}  // namespace platform
