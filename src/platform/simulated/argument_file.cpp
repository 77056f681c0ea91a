// The argument file of the simulated machine: the real machine is asked
// whether the runner could open it, and the first mapping reads the bytes the
// runner would map, read only; from then on they are held in memory, where
// the job's marks and codes go, and where the next run after a restart finds
// them.
#include "platform/real_machine.h"
#include "platform/simulated/simulated_machine.h"
#include "platform/simulated/simulated_parts.h"

namespace platform {

std::vector<char>* FindRunJournal() {
    const auto found = Machine().journals.find(Machine().run.journalKey);
    return found != Machine().journals.end() ? &found->second.bytes : nullptr;
}

int OpenArgumentFile(const char* path, bool shareRead, ArgumentFile* file) {
    const std::string key = SimulatedPathKey(path);
    if (Machine().journals.count(key) == 0) {
        if (const int refusal = real::ArgumentFileRefusal(path, shareRead)) return refusal;
    }
    Machine().run.journalKey = key;
    Machine().run.journalPath = path;
    file->file = 1;
    return 0;
}

int CreateArgumentFileMapping(ArgumentFile* file) {
    SimulatedMachine& machine = Machine();
    if (FindRunJournal() == nullptr) {
        SimulatedJournal journal;
        journal.name = Machine().run.journalPath;
        if (const int error = real::ReadMappedBytes(journal.name.c_str(), &journal.bytes)) return error;
        machine.journals.emplace(machine.run.journalKey, std::move(journal));
    }
    // What the run changes is told by what the file held before it; the
    // records pending then are the ones that may run.
    machine.run.journalBefore = *FindRunJournal();
    file->size = machine.run.journalBefore.size();
    return 0;
}

int MapArgumentFileView(ArgumentFile* file) {
    file->view = FindRunJournal()->data();
    return 0;
}

// The memory is the disk: there is nothing to write through.
int FlushArgumentFileView(ArgumentFile*) { return 0; }

int ArgumentFileSizeNow(const ArgumentFile* file, std::uint64_t* size) {
    *size = file->size;
    return 0;
}

void CloseArgumentFile(ArgumentFile* file) { *file = ArgumentFile{}; }

}  // namespace platform
