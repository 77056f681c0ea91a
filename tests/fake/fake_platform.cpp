/*
 * Answers the platform layer's calls from the one Fake() object instead of the system. A typical
 * function first asks Fails, which counts the call and says whether it is the one that must go
 * wrong, then logs a text through Record and hands back either a fixed error or the result the
 * test has set. Handles are small made-up numbers or pointers into the fake's own data, so closing
 * one releases nothing. State builds up across calls, so queued answers, the call count and the
 * log carry over until Reset.
 */
#include "fake/fake_platform.h"

#include <sys/types.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/command_interpreter.h"
#include "platform/command_path.h"
#include "platform/words_as_given.h"

// The object is built on first use, so a platform call made while other globals are still being
// constructed already finds it.
FakePlatform& Fake() {
    static FakePlatform fake;
    return fake;
}

namespace platform {

namespace {
// Passes `result` through so that a caller can log and return in one statement; the log itself
// keeps only the text, not the result.
int Record(const std::string& call, int result = 0) {
    Fake().calls.push_back(call);
    return result;
}

// Counts one platform call; true when it is the one that is to fail.
bool Fails(const char* name) {
    FakePlatform& fake = Fake();
    // The count rises before the comparison, so the first call is number 1 and a failingCall of 0
    // matches none. With failingCall 3 the third call fails and the fourth, counted as 4, succeeds
    // again.
    if (++fake.callCount != fake.failingCall) return false;
    fake.failedCall = name;
    return true;
}

// With real files, `path` as the test's files have it.
std::string RealPath(const char* path) {
    const std::string name = path;
    // A leading slash or backslash, or a colon in second place, leaves the name as it is.
    // Otherwise "fw/a.txt" with "/tmp/job" as current directory becomes "/tmp/job/fw/a.txt".
    const bool absolute = !name.empty() && (name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':'));
    if (absolute || Fake().currentDirectory.empty()) return name;
    return Fake().currentDirectory + "/" + name;
}
}  // namespace

const char kPathSeparator = '/';
const char kPathSeparators[] = "/";
const char kPathListSeparator = ':';

int LastErrorCode() { return 0; }
// The text holds the bare number, as in "error 5", so expected messages do not depend on the
// host's wording or language.
std::string ErrorText(int code) { return "error " + std::to_string(code); }

int OpenArgumentFile(const char*, bool, ArgumentFile* file) {
    if (Fails("open argument file")) return Record("open argument file", EACCES);
    if (Fake().argumentFile) file->file = 4;
    return Record("open argument file");
}
int CreateArgumentFileMapping(ArgumentFile* file) {
    if (Fails("map")) return Record("map", ENOMEM);
    if (!Fake().argumentFile) return Record("map");
    if (Fake().argumentFile->empty()) return Record("map", EINVAL);
    // Flushing and the later size query read this field, so the mapping has to come before both.
    file->size = Fake().argumentFile->size();
    return Record("map");
}
int MapArgumentFileView(ArgumentFile* file) {
    if (Fails("view")) return Record("view", ENOMEM);
    // The view points into the vector's own storage; resizing or replacing argumentFile while a
    // run uses the view would leave it dangling.
    if (Fake().argumentFile) file->view = Fake().argumentFile->data();
    return Record("view");
}
int FlushArgumentFileView(ArgumentFile* file) {
    // A failing flush is logged with the same text as a good one. The bytes are copied at this
    // moment, so each entry shows the view as it stood at that flush.
    const int result = Fails("flush") ? EIO : 0;
    return Record("flush " + (file->view != nullptr ? std::string(file->view, file->size) : std::string()), result);
}
int ArgumentFileSizeNow(const ArgumentFile* file, std::uint64_t* size) {
    if (Fails("size now")) return EIO;
    *size = file->size;
    return 0;
}
void CloseArgumentFile(ArgumentFile*) { Record("close argument file"); }

std::string CurrentDirectory() { return Fails("current directory") ? std::string() : "/fake"; }
int ChangeDirectory(const char* path) {
    if (Fails("cd")) return Record(std::string("cd ") + path, ENOENT);
    // The new path is resolved against the previous directory, so relative changes add up:
    // "/tmp/job" and then "fw" gives "/tmp/job/fw". Whether the directory exists is not checked.
    if (Fake().realFiles) Fake().currentDirectory = RealPath(path);
    return Record(std::string("cd ") + path);
}
bool PathExists(const char* path) {
    if (Fails("path exists")) return false;
    if (Fake().realFiles) {
        std::error_code ignored;
        return std::filesystem::exists(RealPath(path), ignored);
    }
    // Looking up an unknown path adds it to the map as false, so paths asked about show up there
    // afterwards.
    return Fake().existingPaths[path];
}
int AbsolutePath(const char* path, std::string* absolute) {
    // Relative names are put under "/fake/", matching CurrentDirectory, whatever directory was
    // last changed to. On failure `absolute` is left untouched.
    if (Fails("absolute path")) return ENOENT;
    *absolute = path[0] == '/' ? std::string(path) : "/fake/" + std::string(path);
    return 0;
}
bool NameStaysAsListed(const char*, const char* name) { return std::strchr(name, '/') == nullptr; }
int ListDirectory(const char*, const std::function<bool(const char*, bool)>& visit,
                  const std::function<void(const char*)>&) {
    if (Fails("list")) return Record("list", EIO);
    for (const std::string& name : Fake().listedFiles) {
        // A visitor that returns false ends the visits early, yet the listing still gives
        // listResult.
        if (!visit(name.c_str(), false)) break;
    }
    return Record("list", Fake().listResult);
}
int RemoveFile(const char* path) {
    if (Fails("remove")) return Record(std::string("remove ") + path, EACCES);
    if (Fake().realFiles && std::remove(RealPath(path).c_str()) != 0) {
        return Record(std::string("remove ") + path, errno);
    }
    return Record(std::string("remove ") + path);
}
int ProbeFileSize(const char* path, bool createIfMissing, std::uint64_t* size) {
    if (Fails("probe")) return Record("probe", createIfMissing ? ENOSPC : EIO);
    *size = 0;
    if (Fake().realFiles) {
        std::FILE* file = std::fopen(RealPath(path).c_str(), "rb");
        // Append mode creates the missing file without truncating one that is there, so a probe
        // does not destroy content.
        if (file == nullptr && createIfMissing) file = std::fopen(RealPath(path).c_str(), "ab");
        // The fallback keeps a failed open from being returned as 0, which would read as success
        // with size 0.
        if (file == nullptr) return Record("probe", errno != 0 ? errno : ENOENT);
        std::fseek(file, 0, SEEK_END);
        *size = static_cast<std::uint64_t>(std::ftell(file));
        std::fclose(file);
    }
    return Record("probe");
}
bool IsSameFile(const char* first, const char* second) {
    // Fails stands first so that the call is counted even without real files; swapping the two
    // conditions would shift the numbers of all later calls.
    if (Fails("same file") || !Fake().realFiles) return false;
    std::error_code ignored;
    return std::filesystem::equivalent(RealPath(first), RealPath(second), ignored);
}
std::FILE* OpenCopyDestination(const char* path) {
    // Logged ahead of both refusals, so the attempt is visible even when no stream comes back.
    Record(std::string("open destination ") + path);
    if (Fails("open destination") || !Fake().realFiles) return nullptr;
    return std::fopen(RealPath(path).c_str(), "wb");
}
// Copies no bytes, even with real files; a test can check only the recorded source and
// destination.
int CopyFileReplacing(const char* source, const char* destination) {
    if (Fails("copy")) return Record(std::string("copy ") + source + " " + destination, ENOSPC);
    return Record(std::string("copy ") + source + " " + destination);
}
std::FILE* OpenFileStream(const char* path, const char* mode) {
    return Fails("open stream") ? nullptr : std::fopen(RealPath(path).c_str(), mode);
}
int SeekStream(std::FILE* stream, std::int64_t offset, int origin) {
    if (Fails("seek")) return -1;
    return ::fseeko(stream, static_cast<off_t>(offset), origin) == 0 ? 0 : -1;
}
std::int64_t TellStream(std::FILE* stream) { return Fails("tell") ? -1 : static_cast<std::int64_t>(::ftello(stream)); }
std::size_t ReadStream(std::FILE* stream, void* data, std::size_t size) {
    // A read error: what came before it has arrived, this read gives nothing.
    if (Fails("read")) return 0;
    return std::fread(data, 1, size, stream);
}
// On the failing call 9 bytes become 4 and 1 byte becomes 0, so the caller learns of the failure
// only by comparing the returned count with `size`.
std::size_t WriteStream(std::FILE* stream, const void* data, std::size_t size) {
    // A disk that fills up: part of the block reaches the file.
    if (Fails("write")) return std::fwrite(data, 1, size / 2, stream);
    return std::fwrite(data, 1, size, stream);
}
LogFile OpenLogFile(const char*) { return Fails("open log") ? kNoLogFile : kFakeLog; }
void WriteLog(LogFile, std::string_view bytes, bool) { Fake().log += bytes; }
void CloseLogFile(LogFile) {}
void WriteConsole(std::string_view bytes) { std::fwrite(bytes.data(), 1, bytes.size(), stdout); }
void WriteError(std::string_view bytes) { std::fwrite(bytes.data(), 1, bytes.size(), stderr); }

int OpenMachineKey(const char* keyPath, std::uint32_t, RegistryKey* key) {
    if (Fails("open key")) return Record(std::string("open key ") + keyPath, 5);
    // The handle is the address of the value inside the map. Map elements do not move when others
    // are added, so it holds until that entry is erased or the fake is reset.
    const auto found = Fake().registryPaths.find(keyPath);
    if (found == Fake().registryPaths.end()) return Record(std::string("open key ") + keyPath, 2);
    *key = reinterpret_cast<RegistryKey>(&found->second);
    return Record(std::string("open key ") + keyPath);
}
int QueryKeyValue(RegistryKey key, const char*, void* data, std::uint32_t* size) {
    if (Fails("query value") || key == 0) return Record("query value", 2);
    const std::string& value = *reinterpret_cast<const std::string*>(key);
    // The count includes the terminating null: a value of 9 characters needs 10 bytes. A null
    // `data` asks for this size alone, so a caller can query first and then allocate.
    const auto needed = static_cast<std::uint32_t>(value.size() + 1);
    if (data != nullptr) {
        if (*size < needed) return Record("query value", 234);
        std::memcpy(data, value.c_str(), needed);
    }
    *size = needed;
    return Record("query value");
}
void CloseMachineKey(RegistryKey) { Record("close key"); }

// The handle is filled in even when the call reports an error, so callers must go by the result
// and not by the handle.
int OpenServiceManager(ServiceHandle* manager) {
    *manager = 1;
    if (Fails("open manager")) return Record("open manager", 5);
    return Record("open manager", Fake().openManagerResult);
}
int OpenNamedService(ServiceHandle, const char* name, ServiceHandle* service) {
    *service = 2;
    if (Fails("open service")) return Record(std::string("open service ") + name, 1060);
    return Record(std::string("open service ") + name, Fake().openServiceResult);
}
int QueryServiceState(ServiceHandle, ServiceState* state) {
    if (Fails("query state")) return Record("query state", 6);
    // Each successful query uses up one queued state, and an injected failure uses up none.
    // Starting or stopping a service does not touch the queue, so a test must line up the states
    // it expects to be seen.
    auto& states = Fake().serviceStates;
    *state = ServiceState::Running;
    if (!states.empty()) {
        *state = states.front();
        states.erase(states.begin());
    }
    return Record("query state");
}
int StartNamedService(ServiceHandle) {
    if (Fails("start service")) return Record("start service", 1053);
    return Record("start service", Fake().startServiceResult);
}
int StopNamedService(ServiceHandle) {
    if (Fails("stop service")) return Record("stop service", 1061);
    return Record("stop service", Fake().stopServiceResult);
}
int QueryServiceBinaryPath(ServiceHandle, void* buffer, std::uint32_t bufferSize, const char** binaryPath) {
    const char path[] = "/fake/agent.exe";
    // `path` is an array, so sizeof counts its 15 characters and the null: a buffer of 16 bytes is
    // enough and one of 15 gives 122.
    if (Fails("query config") || bufferSize < sizeof path) return Record("query config", 122);
    std::memcpy(buffer, path, sizeof path);
    *binaryPath = static_cast<const char*>(buffer);
    return Record("query config");
}
// Tells the two handles apart by the 1 that OpenServiceManager gives out; changing that number
// would mislabel the log.
void CloseServiceHandle(ServiceHandle handle) { Record(handle == 1 ? "close manager" : "close service"); }
// Does not wait, so polling loops finish at once while the log still shows the intended delays.
void SleepMilliseconds(unsigned milliseconds) { Record("sleep " + std::to_string(milliseconds)); }

int OpenProcessTokenForAdjust(TokenHandle* token) {
    *token = 3;
    if (Fails("token")) return Record("token", 5);
    return Record("token", Fake().tokenResult);
}
int LookupShutdownPrivilege(PrivilegeId*) {
    if (Fails("lookup privilege")) return Record("lookup privilege", 1313);
    return Record("lookup privilege", Fake().lookupPrivilegeResult);
}
int AdjustShutdownPrivilege(TokenHandle, const PrivilegeId&, bool enable) {
    // Enabling and disabling have separate names and results, so a test can let the first succeed
    // and the second fail.
    if (enable) {
        if (Fails("enable privilege")) return Record("enable privilege", 1300);
        return Record("enable privilege", Fake().enablePrivilegeResult);
    }
    if (Fails("disable privilege")) return Record("disable privilege", 1300);
    return Record("disable privilege", Fake().disablePrivilegeResult);
}
int InitiateImmediateRestart() {
    if (Fails("restart")) return Record("restart", 1115);
    return Record("restart", Fake().restartResult);
}
void CloseToken(TokenHandle) { Record("close token"); }

int ReadCommandLine(int argc, char** argv, CommandLineWords* line) { return WordsAsGiven(argc, argv, line); }
int ReadOwnCommandLine(int argc, char** argv, CommandLineWords* line) { return WordsAsGiven(argc, argv, line); }
void LetWritesFailAtFileSizeLimit() {}
int RunCommandLine(const char* commandLine, int* startError) {
    if (Fails("run")) {
        *startError = ENOMEM;
        return Record(std::string("run ") + commandLine, -1);
    }
    *startError = Fake().runStartError;
    auto& results = Fake().runResults;
    int result = Fake().runResult;
    // With runResults {1, 0} and runResult 7, three runs give 1, 0 and 7. The start error is set
    // apart from this queue and is the same for each run that is not the injected failure.
    if (!results.empty()) {
        result = results.front();
        results.erase(results.begin());
    }
    return Record(std::string("run ") + commandLine, result);
}
bool SearchEnvironmentPath(const char* name, std::string* fullPath) {
    if (Fails("search path")) return false;
    *fullPath = name;
    // Shares its map with PathExists, keyed by the bare name. `fullPath` has been filled in even
    // when the answer is false.
    return Fake().existingPaths[name];
}
bool IsAbsoluteCommandPath(const char* programPart) { return HasSlashRoot(programPart); }
// The stand-in's interpreter takes lines as the host's does, with the limit
// of a system of 4 KiB pages.
const InterpreterRules& InterpreterOfThisSystem() {
    // The limit comes to 131071, one less than 32 pages of 4096. Being static, the rules outlive
    // the returned reference.
    static const InterpreterRules rules = HostRules(4096 * 32 - 1);
    return rules;
}
bool GetEnvironmentValue(const char*, std::string*) {
    // The answer is false either way; the call is made only so that it counts and can be picked as
    // the failing one.
    Fails("get environment");
    return false;
}
// Changes no environment, so a later GetEnvironmentValue does not see the entry.
int PutEnvironmentEntry(const std::string& entry) {
    if (Fails("putenv")) return Record("putenv " + entry, ENOMEM);
    return Record("putenv " + entry);
}

}  // namespace platform
