/*
 * Recognises the run log by volume serial number and file index, so another path or a link to the
 * same file matches too. RememberRunLog fills one process-wide slot, IsRunLog opens a path and
 * compares it with that slot, and ForgetRunLog empties it.
 */
#include "platform/win32/run_log_identity.h"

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

void RememberRunLog(HANDLE handle) { RunLogIdentity() = IdentityOf(handle); }

void ForgetRunLog() { RunLogIdentity() = FileIdentity(); }

bool IsRunLog(const char* path) {
    const FileIdentity& log = RunLogIdentity();
    if (!log.known) return false;
    // Access 0 asks for neither reading nor writing, so the log's own share mode does not refuse
    // this open.
    HANDLE handle = OpenPath(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const FileIdentity file = IdentityOf(handle);
    CloseHandle(handle);
    return file.known && file.volume == log.volume && file.indexHigh == log.indexHigh && file.indexLow == log.indexLow;
}

}  // namespace platform
