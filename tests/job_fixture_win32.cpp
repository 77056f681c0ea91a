#include <windows.h>

#include <cstdlib>
#include <string>

#include "job_fixture_system.h"

std::string CommandInDirectory(const std::string& directory, const std::string& command, const std::string& outputFile,
                               const std::string& errorFile) {
    return "cd /d \"" + directory + "\" && " + command + " >\"" + outputFile + "\" 2>\"" + errorFile + "\"";
}

std::filesystem::path ExecutableDirectory() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            return std::filesystem::path(path).parent_path();
        }
        path.resize(path.size() * 2);
    }
}

std::string MakeSpecialFile(const std::filesystem::path&) { return "NUL"; }

std::string FailingInterpreterCommand() { return "copy nosuchfile.txt x.txt"; }

std::uint32_t ProcessExitCodeOf(std::uint32_t code) { return code; }

void SetProcessEnv(const std::string& name, const char* value) {
    _putenv_s(name.c_str(), value != nullptr ? value : "");
}

namespace {

// The extended-length form of an absolute path, which the wide calls take at
// any length.
std::wstring Extended(const std::filesystem::path& path) { return L"\\\\?\\" + path.lexically_normal().wstring(); }

// Removes what `extended` names, a directory with all below it or a file.
void RemoveExtended(const std::wstring& extended) {
    const DWORD attributes = GetFileAttributesW(extended.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    SetFileAttributesW(extended.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        DeleteFileW(extended.c_str());
        return;
    }
    // A junction is removed itself, never what it points at.
    WIN32_FIND_DATAW entry;
    HANDLE search = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0
                        ? INVALID_HANDLE_VALUE
                        : FindFirstFileW((extended + L"\\*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = entry.cFileName;
            if (name != L"." && name != L"..") RemoveExtended(extended + L"\\" + name);
        } while (FindNextFileW(search, &entry));
        FindClose(search);
    }
    RemoveDirectoryW(extended.c_str());
}

}  // namespace

// The runtime's own calls (the stream opens, the directory creation) take the
// extended-length form; shorter paths stay as they are, in the form every
// runtime call knows.
std::filesystem::path SystemPath(const std::filesystem::path& path) {
    if (!path.is_absolute() || path.native().size() < MAX_PATH - 12) return path;
    return std::filesystem::path(Extended(path));
}

// The runtime's status calls do not take every long path: asked of the system.
bool PathExists(const std::filesystem::path& path) {
    return GetFileAttributesW(Extended(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void RemoveTree(const std::filesystem::path& directory) { RemoveExtended(Extended(directory)); }

bool HeldOpenBy(long, const std::filesystem::path& file) {
    HANDLE alone =
        CreateFileW(Extended(file).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (alone == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION;
    CloseHandle(alone);
    return false;
}

void EndProcess(long pid) {
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr) return;
    TerminateProcess(process, 1);
    WaitForSingleObject(process, 10000);
    CloseHandle(process);
}
