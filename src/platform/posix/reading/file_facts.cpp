// The host's files as they stand, and what the host layer's calls that write
// would meet there, asked without writing: permissions through faccessat with
// the effective ids, the immutable and append-only flags, the sticky bit and
// the share-lock stand-in.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <new>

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

// Immutable or append-only: no rename, delete or truncation whatever the
// permissions say.
bool KeptUnchanged(const char* path) {
    const int descriptor = open(path, kProbeOpenFlags | O_NOFOLLOW);
    if (descriptor < 0) return false;
    int flags = 0;
    const bool known = ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
    close(descriptor);
    return known && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
}

// True when another holds the file the way the host layer refuses with 32.
bool HeldNow(const char* path, int extraFlags) {
    const int descriptor = open(path, kProbeOpenFlags | extraFlags);
    if (descriptor < 0) return false;
    const bool held = HeldByShareLock(descriptor);
    close(descriptor);
    return held;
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
    std::string directory;
    if (char* resolved = realpath(parts.directory.c_str(), nullptr)) {
        directory = resolved;
        std::free(resolved);
    } else {
        // A directory that is missing: its missing parts as they are spelt.
        directory = PathIdentity(parts.directory);
    }
    if (parts.name == ".") return directory;
    if (parts.name == "..") return SplitPath(directory).directory;
    return directory + (directory.back() == '/' ? "" : "/") + parts.name;
}

// The host layer's registry is a tree of directories: names compare as spelt.
std::string real::RegistryNameForm(const std::string& name) { return name; }

int real::MissingError(const char* path) {
    struct stat info = {};
    return stat(path, &info) != 0 ? errno : ENOENT;
}

int real::ProbeFileSize(const char* path, std::uint64_t* size) {
    const int descriptor = open(path, kProbeOpenFlags);
    if (descriptor < 0) return errno;
    return ProbeOpenFile(descriptor, size);
}

int real::CreateRefusal(const char* path) {
    const std::string directory = DirectoryOf(path);
    struct stat info = {};
    if (stat(directory.c_str(), &info) != 0) return errno;
    if (!S_ISDIR(info.st_mode)) return ENOTDIR;
    return AccessRefusal(directory, W_OK | X_OK);
}

int real::ArgumentFileRefusal(const char* path, bool /*shareRead*/) {
    struct stat info = {};
    if (stat(path, &info) != 0) return errno;
    if (S_ISDIR(info.st_mode)) return EISDIR;
    if (const int refusal = AccessRefusal(path, R_OK | W_OK)) return refusal;
    // Held by another run: its lock refuses this one.
    return HeldNow(path, 0) ? EAGAIN : 0;
}

int real::WriteOpenRefusal(const char* path) {
    struct stat info = {};
    if (stat(path, &info) != 0) return errno == ENOENT ? CreateRefusal(path) : errno;
    if (S_ISDIR(info.st_mode)) return EISDIR;
    return AccessRefusal(path, R_OK | W_OK);
}

int real::CopySourceRefusal(const char* path) {
    struct stat info = {};
    if (stat(path, &info) != 0) return errno;
    if (!S_ISREG(info.st_mode)) return kErrorAccessDenied;
    return AccessRefusal(path, R_OK);
}

// A link there is replaced by a new file; anything but a regular file, a
// read-only file and a held file are refused as the host layer refuses them.
int real::CopyDestinationRefusal(const char* path) {
    struct stat info = {};
    if (lstat(path, &info) != 0) return errno == ENOENT ? CreateRefusal(path) : errno;
    if (S_ISLNK(info.st_mode)) return DeleteRefusal(path);
    if (!S_ISREG(info.st_mode) || IsReadOnlyFile(info)) return kErrorAccessDenied;
    if (const int refusal = AccessRefusal(path, W_OK)) return refusal;
    return HeldNow(path, 0) ? kErrorSharingViolation : 0;
}

int real::DeleteRefusal(const char* path) {
    if (HeldNow(path, O_NOFOLLOW)) return kErrorSharingViolation;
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

int real::ReadMappedBytes(const char* path, std::vector<char>* bytes) {
    const int descriptor = open(path, kProbeOpenFlags);
    if (descriptor < 0) return errno;
    struct stat info = {};
    int error = 0;
    // As the host layer's mapping: nothing of a size of 0, which a pipe, a
    // device and a /proc file have.
    if (fstat(descriptor, &info) != 0) error = errno;
    else if (info.st_size <= 0) error = EINVAL;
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

std::FILE* real::OpenFileToRead(const char* path) { return std::fopen(path, "rbe"); }

std::FILE* real::OpenNullDevice(const char* mode) { return std::fopen("/dev/null", mode); }

void real::SetLastErrorCode(int code) { errno = code; }

}  // namespace platform
