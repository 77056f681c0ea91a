#include "fake/fake_platform.h"

#include <cerrno>
#include <cstring>

#include "platform/command_path.h"

FakePlatform& Fake() {
    static FakePlatform fake;
    return fake;
}

namespace platform {

namespace {
int Record(const std::string& call, int result = 0) {
    Fake().calls.push_back(call);
    return result;
}
}  // namespace

const char kPathSeparator = '/';
const char kPathSeparators[] = "/";
const char kPathListSeparator = ':';

int LastErrorCode() { return 0; }

int OpenArgumentFile(const char*, bool, ArgumentFile* file) {
    if (Fake().argumentFile) file->file = 4;
    return Record("open argument file");
}
int CreateArgumentFileMapping(ArgumentFile* file) {
    if (!Fake().argumentFile) return Record("map");
    if (Fake().argumentFile->empty()) return Record("map", EINVAL);
    file->size = Fake().argumentFile->size();
    return Record("map");
}
int MapArgumentFileView(ArgumentFile* file) {
    if (Fake().argumentFile) file->view = Fake().argumentFile->data();
    return Record("view");
}
int FlushArgumentFileView(ArgumentFile* file) {
    return Record("flush " + std::string(file->view != nullptr ? file->view : "", file->size));
}
int ArgumentFileSizeNow(const ArgumentFile* file, std::uint64_t* size) {
    *size = file->size;
    return 0;
}
void CloseArgumentFile(ArgumentFile*) { Record("close argument file"); }

std::string CurrentDirectory() { return "/fake"; }
int ChangeDirectory(const char* path) { return Record(std::string("cd ") + path); }
bool PathExists(const char* path) { return Fake().existingPaths[path]; }
int AbsolutePath(const char* path, std::string* absolute) {
    *absolute = path[0] == '/' ? std::string(path) : "/fake/" + std::string(path);
    return 0;
}
bool NameStaysAsListed(const char*, const char* name) { return std::strchr(name, '/') == nullptr; }
int ListDirectory(const char*, const std::function<bool(const char*, bool)>& visit,
                  const std::function<void(const char*)>&) {
    for (const std::string& name : Fake().listedFiles) {
        if (!visit(name.c_str(), false)) break;
    }
    return Record("list", Fake().listResult);
}
int RemoveFile(const char* path) { return Record(std::string("remove ") + path); }
int ProbeFileSize(const char*, bool, std::uint64_t* size) {
    *size = 0;
    return Record("probe");
}
bool IsSameFile(const char*, const char*) { return false; }
std::FILE* OpenCopyDestination(const char* path) {
    Record(std::string("open destination ") + path);
    return nullptr;
}
int CopyFileReplacing(const char* source, const char* destination) {
    return Record(std::string("copy ") + source + " " + destination);
}
std::FILE* OpenFileStream(const char* path, const char* mode) { return std::fopen(path, mode); }
std::FILE* OpenLogFile(const char* name) { return std::fopen(name, "a+"); }

int OpenMachineKey(const char* keyPath, std::uint32_t, RegistryKey*) {
    return Record(std::string("open key ") + keyPath, 2);
}
int QueryKeyValue(RegistryKey, const char*, void*, std::uint32_t*) { return Record("query value", 2); }
void CloseMachineKey(RegistryKey) { Record("close key"); }

int OpenServiceManager(ServiceHandle* manager) {
    *manager = 1;
    return Record("open manager", Fake().openManagerResult);
}
int OpenNamedService(ServiceHandle, const char* name, ServiceHandle* service) {
    *service = 2;
    return Record(std::string("open service ") + name, Fake().openServiceResult);
}
int QueryServiceState(ServiceHandle, ServiceState* state) {
    auto& states = Fake().serviceStates;
    *state = ServiceState::Running;
    if (!states.empty()) {
        *state = states.front();
        states.erase(states.begin());
    }
    return Record("query state");
}
int StartNamedService(ServiceHandle) { return Record("start service", Fake().startServiceResult); }
int StopNamedService(ServiceHandle) { return Record("stop service", Fake().stopServiceResult); }
int QueryServiceBinaryPath(ServiceHandle, void* buffer, std::uint32_t bufferSize, const char** binaryPath) {
    const char path[] = "/fake/agent.exe";
    if (bufferSize < sizeof path) return Record("query config", 122);
    std::memcpy(buffer, path, sizeof path);
    *binaryPath = static_cast<const char*>(buffer);
    return Record("query config");
}
void CloseServiceHandle(ServiceHandle handle) { Record(handle == 1 ? "close manager" : "close service"); }
void SleepMilliseconds(unsigned milliseconds) { Record("sleep " + std::to_string(milliseconds)); }

int OpenProcessTokenForAdjust(TokenHandle* token) {
    *token = 3;
    return Record("token", Fake().tokenResult);
}
int LookupShutdownPrivilege(PrivilegeId*) { return Record("lookup privilege", Fake().lookupPrivilegeResult); }
int AdjustShutdownPrivilege(TokenHandle, const PrivilegeId&, bool enable) {
    return enable ? Record("enable privilege", Fake().enablePrivilegeResult)
                  : Record("disable privilege", Fake().disablePrivilegeResult);
}
int InitiateImmediateRestart() { return Record("restart", Fake().restartResult); }
void CloseToken(TokenHandle) { Record("close token"); }

int RunCommandLine(const char* commandLine, int* startError) {
    *startError = Fake().runStartError;
    auto& results = Fake().runResults;
    int result = Fake().runResult;
    if (!results.empty()) {
        result = results.front();
        results.erase(results.begin());
    }
    return Record(std::string("run ") + commandLine, result);
}
bool SearchEnvironmentPath(const char* name, std::string* fullPath) {
    *fullPath = name;
    return Fake().existingPaths[name];
}
bool IsAbsoluteCommandPath(const char* programPart) { return HasSlashRoot(programPart); }
bool GetEnvironmentValue(const char*, std::string*) { return false; }
int PutEnvironmentEntry(const std::string& entry) { return Record("putenv " + entry); }

}  // namespace platform
