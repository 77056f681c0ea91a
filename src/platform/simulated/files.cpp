// Files of the simulated machine. What a run creates, copies over or deletes
// is noted in the machine and never done; the answers come from those notes
// first and from the real files after them, which are only read. Whether a
// write would succeed the real machine is asked, without writing.
#include <set>

#include "platform/real_machine.h"
#include "platform/simulated/simulated_machine.h"
#include "platform/simulated/simulated_parts.h"
#include "platform/windows_errors.h"

namespace platform {

namespace {

// What the runs did to the entry `key`: null when nothing.
const NotedFile* Noted(const std::string& key) {
    const auto found = Machine().files.find(key);
    return found != Machine().files.end() ? &found->second : nullptr;
}

// The files a run holds open, which no copy, probe and no delete reaches.
bool HeldByRun(const std::string& key) {
    const SimulatedRun& run = Machine().run;
    return (run.logOpened && key == run.logKey) || key == run.journalKey;
}

bool Exists(const std::string& key, const char* path) {
    if (const NotedFile* noted = Noted(key)) return noted->exists;
    return real::PathExists(path);
}

std::string Joined(const std::string& directory, const char* name) {
    const bool endsInSeparator =
        !directory.empty() && std::string(kPathSeparators).find(directory.back()) != std::string::npos;
    return endsInSeparator ? directory + name : directory + kPathSeparator + name;
}

// 0, or `error` as the last error too.
int Refused(int error) {
    if (error != 0) real::SetLastErrorCode(error);
    return error;
}

// A stream on the null device for a file a run writes, created or replaced,
// where the real machine would let it be opened so (`refusalOfExisting`).
std::FILE* OpenWrittenNowhere(const std::string& key, const char* path, int (*refusalOfExisting)(const char*)) {
    if (WriteRefusal(key, path, refusalOfExisting) != 0) return nullptr;
    std::FILE* stream = real::OpenNullDevice("wb");
    if (stream != nullptr) NoteCreated(key, path);
    return stream;
}

}  // namespace

int WriteRefusal(const std::string& key, const char* path, int (*refusalOfExisting)(const char*)) {
    if (HeldByRun(key)) return Refused(kErrorSharingViolation);
    if (const NotedFile* noted = Noted(key)) return Refused(noted->exists ? 0 : real::CreateRefusal(path));
    return Refused(refusalOfExisting(path));
}

void NoteCreated(const std::string& key, const char* path) {
    const std::string spelt = path;
    const std::size_t nameAt = spelt.find_last_of(kPathSeparators);
    Machine().files[key] = {true, nameAt == std::string::npos ? spelt : spelt.substr(nameAt + 1)};
}

bool PathExists(const char* path) { return Exists(SimulatedPathKey(path), path); }

// The real listing without the files the runs deleted, then the files they
// created there; where the system would list those, the simulation cannot know.
int ListDirectory(const char* directory, const std::function<bool(const char* name, bool isDirectory)>& visit,
                  const std::function<void(const char* name)>& passOver) {
    std::set<std::string> listed;
    bool stopped = false;
    const int error = real::ListDirectory(
        directory,
        [&](const char* name, bool isDirectory) {
            const std::string key = SimulatedPathKey(Joined(directory, name));
            listed.insert(key);
            const NotedFile* noted = Noted(key);
            if (noted != nullptr && !noted->exists) return true;
            stopped = !visit(name, isDirectory);
            return !stopped;
        },
        passOver);
    if (error != 0 || stopped) return error;
    for (const auto& [key, noted] : Machine().files) {
        if (!noted.exists || listed.count(key) != 0) continue;
        if (SimulatedPathKey(Joined(directory, noted.name.c_str())) != key) continue;
        if (!visit(noted.name.c_str(), false)) break;
    }
    return 0;
}

bool IsSameFile(const char* first, const char* second) {
    const std::string firstKey = SimulatedPathKey(first);
    const std::string secondKey = SimulatedPathKey(second);
    if (Noted(firstKey) == nullptr && Noted(secondKey) == nullptr) return real::IsSameFile(first, second);
    return firstKey == secondKey && Exists(firstKey, first);
}

// A file a run made where none stood is the run's own, in a directory that let
// it be made: its deletion is not refused. One that a run wrote where a real
// one stands is deleted as that one would be.
int RemoveFile(const char* path) {
    const std::string key = SimulatedPathKey(path);
    if (HeldByRun(key)) return kErrorSharingViolation;
    const NotedFile* noted = Noted(key);
    if (noted != nullptr && !noted->exists) return real::MissingError(path);
    if (noted == nullptr || real::PathExists(path)) {
        if (const int refusal = real::DeleteRefusal(path)) return refusal;
    }
    Machine().files[key].exists = false;
    return 0;
}

int ProbeFileSize(const char* path, bool createIfMissing, std::uint64_t* size) {
    const std::string key = SimulatedPathKey(path);
    if (HeldByRun(key)) return kErrorSharingViolation;
    const NotedFile* noted = Noted(key);
    if (noted == nullptr || !noted->exists) {
        if (!createIfMissing) return noted != nullptr ? real::MissingError(path) : real::ProbeFileSize(path, size);
        // A file a run deleted is made anew; what stands on the real machine
        // is opened, or made or replaced by a new file.
        bool createsFile = true;
        const int refusal = noted != nullptr ? real::CreateRefusal(path) : real::ProbeCreateRefusal(path, &createsFile);
        if (refusal != 0) return refusal;
        if (!createsFile) return real::ProbeFileSize(path, size);
        NoteCreated(key, path);
    }
    *size = 0;  // made by a run: what it holds was never written
    return 0;
}

int CopyFileReplacing(const char* source, const char* destination) {
    const std::string from = SimulatedPathKey(source);
    const std::string to = SimulatedPathKey(destination);
    if (Noted(from) == nullptr) {
        if (const int refusal = real::CopySourceRefusal(source)) return refusal;
    } else if (!Noted(from)->exists) {
        return real::MissingError(source);
    }
    if (IsSameFile(source, destination)) return kErrorSharingViolation;
    if (const int refusal = WriteRefusal(to, destination, real::CopyFileTargetRefusal)) return refusal;
    // Past the checks of access, the share modes: a running program's own.
    if (HeldByRunningService(to)) return kErrorSharingViolation;
    NoteCreated(to, destination);
    return 0;
}

// A stream that reads a real file, or the null device: a file a run made reads
// as empty, and what is written goes nowhere.
std::FILE* OpenFileStream(const char* path, const char* mode) {
    const std::string key = SimulatedPathKey(path);
    const bool readsOnly = mode[0] == 'r' && std::string(mode).find('+') == std::string::npos;
    if (readsOnly) {
        const NotedFile* noted = Noted(key);
        if (noted == nullptr) return real::OpenFileToRead(path);
        if (noted->exists) return real::OpenNullDevice(mode);
        real::SetLastErrorCode(real::MissingError(path));
        return nullptr;
    }
    if (mode[0] == 'r' && !Exists(key, path)) {
        real::SetLastErrorCode(real::MissingError(path));
        return nullptr;
    }
    return OpenWrittenNowhere(key, path, real::WriteOpenRefusal);
}

std::FILE* OpenCopyDestination(const char* path) {
    return OpenWrittenNowhere(SimulatedPathKey(path), path, real::CopyDestinationRefusal);
}

}  // namespace platform
