// The files as Windows has them, and what the Win32 layer's calls that write
// would meet there, asked without writing: attributes, and handles opened with
// the access those calls ask for (adding a file to a directory, deleting,
// writing) and closed again without a byte written, so that the system's own
// access checks and share modes answer.
#include <windows.h>

#include <new>

#include "platform/platform.h"
#include "platform/real_machine.h"
#include "platform/win32/reading/file_checks.h"
#include "platform/win32/reading/last_error.h"
#include "platform/win32/reading/wide_path.h"

namespace platform {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The attributes of an existing path; INVALID_FILE_ATTRIBUTES with the last
// error set when there is none.
DWORD Attributes(const char* path) {
    std::wstring extended;
    if (const int error = ExtendedPath(path, &extended)) {
        SetLastError(static_cast<DWORD>(error));
        return INVALID_FILE_ATTRIBUTES;
    }
    return GetFileAttributesW(extended.c_str());
}

bool IsDirectory(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
bool IsReadOnly(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_READONLY) != 0; }

// 0 when `path` opens with `access` and `share`; the handle is closed at once.
int OpenRefusal(const char* path, DWORD access, DWORD share, DWORD flags) {
    HANDLE handle = OpenPath(path, access, share, OPEN_EXISTING, flags);
    if (handle == INVALID_HANDLE_VALUE) return LastError();
    CloseHandle(handle);
    return 0;
}

// The 8-bit key form of a wide text: UTF-8, which holds every character.
std::string KeyText(const std::wstring& wide) {
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    if (length > 0) {
        WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), static_cast<int>(wide.size()), &text[0], length, nullptr,
                            nullptr);
    }
    return text;
}

// Names compare without regard to case, by the system's upper case.
std::wstring Upper(std::wstring text) {
    if (!text.empty()) CharUpperBuffW(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

// The final path of an existing directory, links resolved; false when it
// cannot be opened.
bool FinalDirectoryPath(const std::wstring& extended, std::wstring* final) {
    HANDLE handle =
        CreateFileW(extended.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    final->assign(MAX_PATH, L'\0');
    DWORD length = GetFinalPathNameByHandleW(handle, &(*final)[0], static_cast<DWORD>(final->size()), 0);
    if (length >= final->size()) {
        final->assign(length + 1, L'\0');
        length = GetFinalPathNameByHandleW(handle, &(*final)[0], static_cast<DWORD>(final->size()), 0);
    }
    CloseHandle(handle);
    if (length == 0 || length >= final->size()) return false;
    final->resize(length);
    return true;
}

// The identity of an extended-length path: its directory resolved where it
// exists, its last part as it stands.
std::wstring Identity(const std::wstring& extended) {
    const std::size_t separator = extended.rfind(L'\\');
    // "\\?\C:\" and the like: the root itself.
    if (separator == std::wstring::npos || separator + 1 == extended.size()) return Upper(extended);
    const std::wstring directory = extended.substr(0, separator);
    std::wstring resolved;
    if (!FinalDirectoryPath(directory + L"\\", &resolved)) resolved = Identity(directory);
    if (!resolved.empty() && resolved.back() == L'\\') resolved.pop_back();
    return Upper(resolved + extended.substr(separator));
}

}  // namespace

int ProbeOpenHandle(HANDLE handle, std::uint64_t* size) {
    LARGE_INTEGER end = {};
    const LARGE_INTEGER zero = {};
    int error = 0;
    if (SetFilePointerEx(handle, zero, &end, FILE_END)) *size = static_cast<std::uint64_t>(end.QuadPart);
    else error = LastError();
    CloseHandle(handle);
    return error;
}

int RunLogRefusal(HANDLE handle) {
    if (GetFileType(handle) != FILE_TYPE_DISK) return ERROR_ACCESS_DENIED;
    BY_HANDLE_FILE_INFORMATION info = {};
    if (!GetFileInformationByHandle(handle, &info)) return LastError();
    const DWORD notPlain = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    return (info.dwFileAttributes & notPlain) != 0 || info.nNumberOfLinks != 1 ? ERROR_ACCESS_DENIED : 0;
}

bool real::PathExists(const char* path) { return Attributes(path) != INVALID_FILE_ATTRIBUTES; }

std::string real::PathIdentity(const std::string& path) {
    try {
        std::wstring extended;
        if (ExtendedPath(path.c_str(), &extended) != 0) return path;
        return KeyText(Identity(extended));
    } catch (const std::bad_alloc&) {
        return path;
    }
}

std::string real::RegistryNameForm(const std::string& name) {
    std::wstring wide;
    if (WideText(name.c_str(), &wide) != 0) return name;
    return KeyText(Upper(wide));
}

int real::MissingError(const char* path) {
    return Attributes(path) == INVALID_FILE_ATTRIBUTES ? LastError() : ERROR_FILE_NOT_FOUND;
}

int real::ProbeFileSize(const char* path, std::uint64_t* size) {
    HANDLE handle = OpenPath(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    if (handle == INVALID_HANDLE_VALUE) return LastError();
    return ProbeOpenHandle(handle, size);
}

// A new file needs its directory, and the right to add a file to it.
int real::CreateRefusal(const char* path) {
    std::wstring extended;
    if (const int error = ExtendedPath(path, &extended)) return error;
    const std::wstring directory = extended.substr(0, extended.rfind(L'\\') + 1);
    const DWORD attributes = GetFileAttributesW(directory.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const int error = LastError();
        return error == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : error;
    }
    if (!IsDirectory(attributes)) return ERROR_PATH_NOT_FOUND;
    HANDLE handle = CreateFileW(directory.c_str(), FILE_ADD_FILE, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return LastError();
    CloseHandle(handle);
    return 0;
}

int real::ArgumentFileRefusal(const char* path, bool shareRead) {
    return OpenRefusal(path, GENERIC_READ | GENERIC_WRITE, shareRead ? FILE_SHARE_READ : 0, FILE_ATTRIBUTE_NORMAL);
}

int real::WriteOpenRefusal(const char* path) {
    const DWORD attributes = Attributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return LastError() == ERROR_FILE_NOT_FOUND ? CreateRefusal(path) : LastError();
    if (IsDirectory(attributes)) return ERROR_ACCESS_DENIED;
    return OpenRefusal(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_ATTRIBUTE_NORMAL);
}

int real::LogOpenRefusal(const char* path) {
    const DWORD attributes = Attributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return LastError() == ERROR_FILE_NOT_FOUND ? CreateRefusal(path) : LastError();
    HANDLE handle = OpenPath(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT);
    if (handle == INVALID_HANDLE_VALUE) return LastError();
    const int refusal = RunLogRefusal(handle);
    CloseHandle(handle);
    return refusal;
}

int real::CopySourceRefusal(const char* path) {
    const DWORD attributes = Attributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return LastError();
    if (IsDirectory(attributes)) return ERROR_ACCESS_DENIED;
    return OpenRefusal(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, FILE_ATTRIBUTE_NORMAL);
}

// The Win32 layer writes a copy into a new file that it renames over the one
// there: its directory must take a new file, and the file there its deletion.
int real::CopyDestinationRefusal(const char* path) {
    const DWORD attributes = Attributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return LastError() == ERROR_FILE_NOT_FOUND ? CreateRefusal(path) : LastError();
    if (IsDirectory(attributes) || IsReadOnly(attributes)) return ERROR_ACCESS_DENIED;
    if (const int refusal = CreateRefusal(path)) return refusal;
    return OpenRefusal(path, DELETE, kShareAll, FILE_FLAG_OPEN_REPARSE_POINT);
}

// CopyFileW writes the file the name holds, through a link: a read-only file
// or a directory there refuses it. Its attributes are read through a handle
// that asks only for them, which no share mode refuses; past them it is
// refused where the replacing write is (a file held without sharing).
int real::CopyFileTargetRefusal(const char* path) {
    HANDLE handle = OpenPath(path, FILE_READ_ATTRIBUTES, kShareAll, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    if (handle != INVALID_HANDLE_VALUE) {
        BY_HANDLE_FILE_INFORMATION info = {};
        const bool known = GetFileInformationByHandle(handle, &info) != 0;
        CloseHandle(handle);
        if (known && (IsDirectory(info.dwFileAttributes) || IsReadOnly(info.dwFileAttributes))) {
            return ERROR_ACCESS_DENIED;
        }
    }
    return CopyDestinationRefusal(path);
}

// The Win32 layer creates the file only where none is found, a link that
// leads nowhere included, which it replaces.
int real::ProbeCreateRefusal(const char* path, bool* createsFile) {
    std::uint64_t size = 0;
    *createsFile = real::ProbeFileSize(path, &size) == ERROR_FILE_NOT_FOUND;
    return *createsFile ? CreateRefusal(path) : 0;
}

int real::DeleteRefusal(const char* path) {
    const DWORD attributes = Attributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return LastError();
    if (IsDirectory(attributes) || IsReadOnly(attributes)) return ERROR_ACCESS_DENIED;
    return OpenRefusal(path, DELETE, kShareAll, FILE_FLAG_OPEN_REPARSE_POINT);
}

// Through a mapping of its own, for reading: the system answers as it answers
// the runner's mapping (an empty file, a device), and the view holds exactly
// what the runner's would.
int real::ReadMappedBytes(const char* path, std::vector<char>* bytes) {
    HANDLE handle =
        OpenPath(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    if (handle == INVALID_HANDLE_VALUE) return LastError();
    LARGE_INTEGER size = {};
    HANDLE mapping = nullptr;
    int error = 0;
    if (!GetFileSizeEx(handle, &size)) error = LastError();
    else if ((mapping = CreateFileMappingW(handle, nullptr, PAGE_READONLY, static_cast<DWORD>(size.QuadPart >> 32),
                                           static_cast<DWORD>(size.QuadPart & 0xFFFFFFFFu), nullptr)) == nullptr) {
        error = LastError();
    }
    const void* view = mapping != nullptr ? MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0) : nullptr;
    if (mapping != nullptr && view == nullptr) error = LastError();
    try {
        if (view != nullptr) {
            const char* start = static_cast<const char*>(view);
            bytes->assign(start, start + size.QuadPart);
        }
    } catch (const std::bad_alloc&) {
        error = ERROR_NOT_ENOUGH_MEMORY;
    }
    if (view != nullptr) UnmapViewOfFile(view);
    if (mapping != nullptr) CloseHandle(mapping);
    CloseHandle(handle);
    return error;
}

std::FILE* real::OpenFileToRead(const char* path) { return OpenSharedStream(path, "rb", StreamSharing("rb")); }

std::FILE* real::OpenNullDevice(const char* mode) { return std::fopen("NUL", mode); }

void real::SetLastErrorCode(int code) { SetLastError(static_cast<DWORD>(code)); }

}  // namespace platform
