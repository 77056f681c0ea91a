/*
 * Opens the argument file, maps the whole of it into memory and writes changes made in the view
 * back to disk. The steps share one ArgumentFile and run in order: open, create the mapping, map
 * the view. Each stores its result only on success, so CloseArgumentFile can release whatever was
 * reached.
 */
#include <windows.h>

#include "platform/platform.h"
#include "platform/win32/reading/last_error.h"
#include "platform/win32/reading/wide_path.h"

namespace platform {

int OpenArgumentFile(const char* path, bool shareRead, ArgumentFile* file) {
    HANDLE handle = OpenPath(path, GENERIC_READ | GENERIC_WRITE, shareRead ? FILE_SHARE_READ : 0, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL);
    if (handle == INVALID_HANDLE_VALUE) return LastError();
    file->file = reinterpret_cast<std::intptr_t>(handle);
    return 0;
}

int CreateArgumentFileMapping(ArgumentFile* file) {
    HANDLE handle = reinterpret_cast<HANDLE>(file->file);
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(handle, &size)) return LastError();
    // The 64-bit size goes in as two halves: 4294967301 bytes give high 1 and low 5. An empty file
    // fails here, since Windows maps no file of length zero.
    HANDLE mapping =
        CreateFileMappingA(handle, nullptr, PAGE_READWRITE | SEC_COMMIT, static_cast<DWORD>(size.QuadPart >> 32),
                           static_cast<DWORD>(size.QuadPart & 0xFFFFFFFFu), nullptr);
    if (mapping == nullptr) return LastError();
    file->mapping = reinterpret_cast<std::intptr_t>(mapping);
    file->size = static_cast<std::size_t>(size.QuadPart);
    return 0;
}

int MapArgumentFileView(ArgumentFile* file) {
    void* view = MapViewOfFile(reinterpret_cast<HANDLE>(file->mapping), FILE_MAP_WRITE, 0, 0, 0);
    if (view == nullptr) return LastError();
    file->view = static_cast<char*>(view);
    return 0;
}

int ArgumentFileSizeNow(const ArgumentFile* file, std::uint64_t* size) {
    LARGE_INTEGER now = {};
    if (!GetFileSizeEx(reinterpret_cast<HANDLE>(file->file), &now)) return LastError();
    *size = static_cast<std::uint64_t>(now.QuadPart);
    return 0;
}

int FlushArgumentFileView(ArgumentFile* file) {
    if (file->view == nullptr) return 0;
    // The view's changed pages must reach the file first; FlushFileBuffers then forces them from
    // the system's cache to the disk.
    if (!FlushViewOfFile(file->view, 0)) return LastError();
    if (!FlushFileBuffers(reinterpret_cast<HANDLE>(file->file))) return LastError();
    return 0;
}

void CloseArgumentFile(ArgumentFile* file) {
    if (file->view != nullptr) UnmapViewOfFile(file->view);
    if (file->mapping != 0) CloseHandle(reinterpret_cast<HANDLE>(file->mapping));
    if (file->file != -1) CloseHandle(reinterpret_cast<HANDLE>(file->file));
    *file = ArgumentFile{};
}

}  // namespace platform
