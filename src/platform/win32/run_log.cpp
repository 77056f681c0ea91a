// The run log on Windows: a runtime stream in text mode over the file handle
// it opens (program_output.cpp writes it); its identity is remembered while
// it is open.
#include "platform/win32/run_log.h"

#include <windows.h>

#include <fcntl.h>
#include <cstdio>

#include "platform/platform.h"
#include "platform/win32/reading/file_checks.h"
#include "platform/win32/reading/handle_stream.h"
#include "platform/win32/reading/wide_path.h"

namespace platform {

namespace {

struct FileIdentity {
    bool known = false;
    DWORD volume = 0;
    DWORD indexHigh = 0;
    DWORD indexLow = 0;
};

FileIdentity& RunLogIdentity() {
    static FileIdentity identity;
    return identity;
}

FileIdentity IdentityOf(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info = {};
    if (!GetFileInformationByHandle(handle, &info)) return FileIdentity();
    return {true, info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

}  // namespace

// Others may read the run log, and another run may append its block to it;
// its share mode refuses a delete, and its identity a copy over it or a
// truncation, with 32 while it is open. Only a plain file of one link: never
// through a link or junction, never a file whose bytes another name shares.
LogFile OpenLogFile(const char* name) {
    HANDLE handle = OpenPath(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT);
    if (handle == INVALID_HANDLE_VALUE) return kNoLogFile;
    if (const int refusal = RunLogRefusal(handle)) {
        CloseHandle(handle);
        SetLastError(static_cast<DWORD>(refusal));
        return kNoLogFile;
    }
    const FileIdentity identity = IdentityOf(handle);
    std::FILE* log = StreamOfHandle(handle, _O_NOINHERIT | _O_TEXT | _O_APPEND | _O_RDWR, "a+");
    if (log == nullptr) return kNoLogFile;
    RunLogIdentity() = identity;
    return reinterpret_cast<LogFile>(log);
}

void CloseLogFile(LogFile log) {
    RunLogIdentity() = FileIdentity();
    std::fclose(reinterpret_cast<std::FILE*>(log));
}

bool IsRunLog(const char* path) {
    const FileIdentity& log = RunLogIdentity();
    if (!log.known) return false;
    HANDLE handle = OpenPath(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const FileIdentity file = IdentityOf(handle);
    CloseHandle(handle);
    return file.known && file.volume == log.volume && file.indexHigh == log.indexHigh && file.indexLow == log.indexLow;
}

}  // namespace platform
