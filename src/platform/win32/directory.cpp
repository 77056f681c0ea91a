#include <windows.h>

#include "platform/platform.h"

namespace platform {

namespace {

// The identity of an existing file or directory: volume and file index.
bool FileIdentity(const char* path, BY_HANDLE_FILE_INFORMATION* info) {
    HANDLE handle = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const bool known = GetFileInformationByHandle(handle, info) != 0;
    CloseHandle(handle);
    return known;
}

}  // namespace

// A Windows listing holds files and directories only: nothing is passed over.
int ListDirectory(const char* directory,
                  const std::function<bool(const char* name, bool isDirectory)>& visit,
                  const std::function<void(const char* name)>& /*passOver*/) {
    const std::string pattern = std::string(directory) + "\\*";
    WIN32_FIND_DATAA entry = {};
    HANDLE search = FindFirstFileA(pattern.c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
    do {
        if (!visit(entry.cFileName, (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)) break;
    } while (FindNextFileA(search, &entry));
    FindClose(search);
    return 0;
}

int RemoveFile(const char* path) { return DeleteFileA(path) ? 0 : static_cast<int>(GetLastError()); }

int ProbeFileSize(const char* path, bool createIfMissing, std::uint64_t* size) {
    HANDLE handle = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr,
                                createIfMissing ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
    LARGE_INTEGER end = {};
    const LARGE_INTEGER zero = {};
    int error = 0;
    if (SetFilePointerEx(handle, zero, &end, FILE_END)) *size = static_cast<std::uint64_t>(end.QuadPart);
    else error = static_cast<int>(GetLastError());
    CloseHandle(handle);
    return error;
}

bool IsSameFile(const char* first, const char* second) {
    BY_HANDLE_FILE_INFORMATION firstInfo = {};
    BY_HANDLE_FILE_INFORMATION secondInfo = {};
    return FileIdentity(first, &firstInfo) && FileIdentity(second, &secondInfo) &&
           firstInfo.dwVolumeSerialNumber == secondInfo.dwVolumeSerialNumber &&
           firstInfo.nFileIndexHigh == secondInfo.nFileIndexHigh &&
           firstInfo.nFileIndexLow == secondInfo.nFileIndexLow;
}

}  // namespace platform
