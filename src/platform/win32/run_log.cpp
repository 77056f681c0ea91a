// The run log on Windows: a runtime stream in text mode over the wide file
// calls (program_output.cpp writes it); its identity is remembered while it
// is open.
#include "platform/win32/run_log.h"

#include <windows.h>

#include <io.h>
#include <cstdio>

#include "platform/platform.h"
#include "platform/win32/reading/file_checks.h"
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
// truncation.
LogFile OpenLogFile(const char* name) {
    std::FILE* log = OpenSharedStream(name, "a+", FILE_SHARE_READ | FILE_SHARE_WRITE);
    if (log == nullptr) return kNoLogFile;
    RunLogIdentity() = IdentityOf(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(log))));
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
