// Files of the simulated machine. What a run creates, copies over or deletes
// is noted in the machine and never done; the answers come from those notes
// first and from the real files after them, which are only read.
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/simulated/simulated_machine.h"
#include "platform/simulated/simulated_parts.h"
#include "platform/windows_errors.h"

namespace platform {

namespace {

#ifdef _WIN32
const char kNullDevice[] = "NUL";
constexpr int kErrorIsDirectory = kErrorAccessDenied;
#else
const char kNullDevice[] = "/dev/null";
constexpr int kErrorIsDirectory = EISDIR;
#endif
constexpr int kErrorMissing = 2;  // ENOENT and ERROR_FILE_NOT_FOUND alike

// Created (true), deleted (false), or not changed by any run (null).
const bool* NotedState(const std::string& key) {
    const auto found = Machine().files.find(key);
    return found != Machine().files.end() ? &found->second : nullptr;
}

// The files a run holds open, which no copy and no delete reaches.
bool HeldByRun(const std::string& key) {
    const SimulatedRunParts& parts = RunParts();
    return (parts.logOpened && key == parts.logKey) || key == Machine().run.journalKey;
}

bool RealDirectory(const char* path) {
    std::error_code ignored;
    return std::filesystem::is_directory(path, ignored);
}

// A file a copy or a probe may make: its directory exists.
bool CanBeCreated(const std::string& key) {
    const std::string parent = std::filesystem::path(key).parent_path().string();
    return parent.empty() || PathExists(parent.c_str());
}

}  // namespace

std::string FoldCase(std::string text) {
#ifdef _WIN32
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
#endif
    return text;
}

bool PathExists(const char* path) {
    if (const bool* noted = NotedState(SimulatedPathKey(path))) return *noted;
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

int RemoveFile(const char* path) {
    const std::string key = SimulatedPathKey(path);
    if (HeldByRun(key)) return kErrorSharingViolation;
    if (!PathExists(path)) return kErrorMissing;
    if (RealDirectory(path)) return kErrorIsDirectory;
    Machine().files[key] = false;
    return 0;
}

int RenameFileReplacing(const char* source, const char* destination) {
    if (!PathExists(source)) return kErrorMissing;
    const std::string to = SimulatedPathKey(destination);
    if (HeldByRun(to)) return kErrorSharingViolation;
    Machine().files[SimulatedPathKey(source)] = false;
    Machine().files[to] = true;
    return 0;
}

int ProbeFileSize(const char* path, bool createIfMissing, std::uint64_t* size) {
    const std::string key = SimulatedPathKey(path);
    if (HeldByRun(key)) return kErrorSharingViolation;
    if (!PathExists(path)) {
        if (!createIfMissing || !CanBeCreated(key)) return kErrorMissing;
        Machine().files[key] = true;
        *size = 0;
        return 0;
    }
    if (NotedState(key) != nullptr) {
        *size = 0;  // made by a run: what it holds was never written
        return 0;
    }
    if (RealDirectory(path)) return kErrorIsDirectory;
    std::error_code error;
    const std::uintmax_t bytes = std::filesystem::file_size(path, error);
    if (error) return error.value();
    *size = bytes;
    return 0;
}

int CopyFileReplacing(const char* source, const char* destination) {
    if (!PathExists(source)) return kErrorMissing;
    if (RealDirectory(source) || RealDirectory(destination)) return kErrorAccessDenied;
    const std::string to = SimulatedPathKey(destination);
    if (HeldByRun(to) || to == SimulatedPathKey(source)) return kErrorSharingViolation;
    if (!CanBeCreated(to)) return 3;  // ERROR_PATH_NOT_FOUND
    Machine().files[to] = true;
    return 0;
}

// A stream that reads a real file, or the null device: a file a run made reads
// as empty, and what is written goes nowhere.
std::FILE* OpenFileStream(const char* path, const char* mode) {
    const std::string key = SimulatedPathKey(path);
    const bool readsOnly = mode[0] == 'r' && std::strchr(mode, '+') == nullptr;
    if (readsOnly) {
        const bool* noted = NotedState(key);
        if (noted == nullptr) return std::fopen(path, mode);
        return *noted ? std::fopen(kNullDevice, mode) : nullptr;
    }
    if (mode[0] == 'r' && !PathExists(path)) return nullptr;
    if (HeldByRun(key) || !CanBeCreated(key)) return nullptr;
    Machine().files[key] = true;
    return std::fopen(kNullDevice, "wb");
}

std::FILE* OpenCopyDestination(const char* path) { return OpenFileStream(path, "wb"); }

}  // namespace platform
