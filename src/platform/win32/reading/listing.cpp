// Directory listing and file identity on Windows.
#include <windows.h>

#include <cstring>
#include <memory>
#include <new>

#include "platform/listing_loop.h"
#include "platform/platform.h"
#include "platform/real_machine.h"
#include "platform/win32/reading/last_error.h"
#include "platform/win32/reading/wide_path.h"

namespace platform {

namespace {

// The identity of an existing file or directory: volume and file index.
bool FileIdentity(const char* path, BY_HANDLE_FILE_INFORMATION* info) {
    HANDLE handle = OpenPath(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const bool known = GetFileInformationByHandle(handle, info) != 0;
    CloseHandle(handle);
    return known;
}

}  // namespace

// A Windows listing holds files and directories only: nothing is passed over.
int real::ListDirectory(const char* directory, const std::function<bool(const char* name, bool isDirectory)>& visit,
                        const std::function<void(const char* name)>& /*passOver*/) {
    std::wstring pattern;
    const std::string text(directory);
    const bool endsInSeparator = !text.empty() && (text.back() == '\\' || text.back() == '/');
    if (const int error = ExtendedPath((text + (endsInSeparator ? "*" : "\\*")).c_str(), &pattern)) return error;
    WIN32_FIND_DATAW entry = {};
    HANDLE search = FindFirstFileW(pattern.c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return LastError();
    // Closed also when a visitor throws.
    const std::unique_ptr<void, decltype(&FindClose)> closer(search, &FindClose);
    int nameError = 0;
    const int listError = VisitListing(
        [&] {
            const bool isDirectory = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            std::string name;
            nameError = AnsiName(entry.cFileName, &name);
            // Every caller passes directories over; a file that cannot be
            // named in 8 bits could not be copied, so the listing fails.
            if (nameError != 0 && !isDirectory) return false;
            nameError = 0;
            return visit(name.c_str(), isDirectory);
        },
        [&] { return FindNextFileW(search, &entry) ? 0 : LastError(); }, ERROR_NO_MORE_FILES);
    return nameError != 0 ? nameError : listError;
}

bool NameStaysAsListed(const char* directory, const char* name) {
    if (std::strpbrk(name, "\\/:") != nullptr) return false;
    try {
        std::wstring wideDirectory;
        std::wstring wideName;
        if (WideText(directory, &wideDirectory) != 0 || WideText(name, &wideName) != 0) return false;
        // The directory with a trailing separator keeps its own last part as
        // it is; the name joined to it must come back unchanged.
        std::wstring base;
        std::wstring joined;
        if (FullPathName(wideDirectory + L"\\", &base) != 0) return false;
        if (FullPathName(wideDirectory + L"\\" + wideName, &joined) != 0) return false;
        if (base.empty() || base.back() != L'\\') base += L'\\';
        return joined == base + wideName;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool real::IsSameFile(const char* first, const char* second) {
    BY_HANDLE_FILE_INFORMATION firstInfo = {};
    BY_HANDLE_FILE_INFORMATION secondInfo = {};
    return FileIdentity(first, &firstInfo) && FileIdentity(second, &secondInfo) &&
           firstInfo.dwVolumeSerialNumber == secondInfo.dwVolumeSerialNumber &&
           firstInfo.nFileIndexHigh == secondInfo.nFileIndexHigh && firstInfo.nFileIndexLow == secondInfo.nFileIndexLow;
}

}  // namespace platform
