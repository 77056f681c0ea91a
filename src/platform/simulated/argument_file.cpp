// The argument file of the simulated machine: read from the real machine the
// first time a run opens it, read only; from then on held in memory, where the
// job's marks and codes go, and where the next run after a restart finds them.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/simulated/simulated_machine.h"
#include "platform/simulated/simulated_parts.h"

namespace platform {

namespace {

#ifdef _WIN32
constexpr int kErrorEmptyMapping = 1006;  // ERROR_FILE_INVALID
#else
constexpr int kErrorEmptyMapping = EINVAL;
#endif

// The whole file through the C library, for reading only. 0 or the errno value.
int ReadRealFile(const char* path, std::vector<char>* bytes) {
    errno = 0;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return errno != 0 ? errno : ENOENT;
    char chunk[65536];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes->insert(bytes->end(), chunk, chunk + got);
    const int error = std::ferror(file) ? (errno != 0 ? errno : EIO) : 0;
    std::fclose(file);
    return error;
}

// The records pending now, so that a command can be told by its line.
void NotePendingLines(const std::vector<char>& bytes) {
    SimulatedRunParts& parts = RunParts();
    parts.pendingLines.clear();
    std::size_t line = 1;
    for (std::size_t at = 0; at < bytes.size(); ++line) {
        if (bytes[at] == '0') parts.pendingLines.emplace_back(at, line);
        const void* lineFeed = std::memchr(bytes.data() + at, '\n', bytes.size() - at);
        if (lineFeed == nullptr) break;
        at = static_cast<std::size_t>(static_cast<const char*>(lineFeed) - bytes.data()) + 1;
    }
}

}  // namespace

std::vector<char>* OpenJournalBytes() {
    const std::string& key = Machine().run.journalKey;
    if (key.empty()) return nullptr;
    return &Machine().journals[key].bytes;
}

int OpenArgumentFile(const char* path, bool /*shareRead*/, ArgumentFile* file) {
    SimulatedMachine& machine = Machine();
    const std::string key = SimulatedPathKey(path);
    auto found = machine.journals.find(key);
    if (found == machine.journals.end()) {
        SimulatedJournal journal;
        journal.name = path;
        if (const int error = ReadRealFile(path, &journal.bytes)) return error;
        found = machine.journals.emplace(key, std::move(journal)).first;
    }
    machine.run.journalKey = key;
    machine.run.journalBefore = found->second.bytes;
    NotePendingLines(found->second.bytes);
    file->file = 1;
    return 0;
}

int CreateArgumentFileMapping(ArgumentFile* file) {
    const std::vector<char>* bytes = OpenJournalBytes();
    if (bytes == nullptr || bytes->empty()) return kErrorEmptyMapping;
    file->size = bytes->size();
    return 0;
}

int MapArgumentFileView(ArgumentFile* file) {
    file->view = OpenJournalBytes()->data();
    return 0;
}

// The memory is the disk: there is nothing to write through.
int FlushArgumentFileView(ArgumentFile*) { return 0; }

int ArgumentFileSizeNow(const ArgumentFile*, std::uint64_t* size) {
    const std::vector<char>* bytes = OpenJournalBytes();
    *size = bytes != nullptr ? bytes->size() : 0;
    return 0;
}

void CloseArgumentFile(ArgumentFile* file) { *file = ArgumentFile{}; }

}  // namespace platform
