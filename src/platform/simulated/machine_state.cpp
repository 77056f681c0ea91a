#include "platform/simulated/machine_state.h"

#include <map>
#include <memory>
#include <new>
#include <unordered_map>

#include "platform/real_machine.h"

namespace platform {

namespace {

// Holds a part of the machine aside, empty in its place, until the scope ends.
template <typename Part>
class SetAside {
public:
    explicit SetAside(Part& part) : part_(part) { part_.swap(aside_); }
    ~SetAside() { part_.swap(aside_); }
    SetAside(const SetAside&) = delete;
    SetAside& operator=(const SetAside&) = delete;

private:
    Part& part_;
    Part aside_;
};

void Discard(const char*, std::size_t) {}

// The path keys remembered, while they are.
std::unique_ptr<std::unordered_map<std::string, std::string>>& RememberedPathKeys() {
    static std::unique_ptr<std::unordered_map<std::string, std::string>> keys;
    return keys;
}

void AddField(std::string* key, const std::string& field) {
    key->append(field);
    key->push_back('\0');
}

// Every part of the machine a later step may read, but the argument files' bytes.
std::string KeyOf(const SimulatedMachine& machine, const SimulatedRunParts& parts) {
    std::string key;
    for (const auto& [file, noted] : machine.files) {
        AddField(&key, file);
        AddField(&key, (noted.exists ? "+" : "-") + noted.name);
    }
    AddField(&key, std::to_string(machine.servicePresent) + std::to_string(static_cast<int>(machine.serviceState)) +
                       std::to_string(machine.serviceStopPending) + std::to_string(machine.run.restartedNow) +
                       std::to_string(parts.logOpened));
    AddField(&key, machine.serviceBinary);
    AddField(&key, machine.run.journalKey);
    AddField(&key, parts.journalPath);
    AddField(&key, parts.logKey);
    for (const auto& [name, value] : parts.environment) AddField(&key, name + '=' + value);
    return key;
}

}  // namespace

MachineState SaveMachineState() {
    SimulatedMachine& machine = Machine();
    MachineState state;
    {
        const SetAside<std::map<std::string, SimulatedJournal>> journals(machine.journals);
        const SetAside<std::vector<char>> journalBefore(machine.run.journalBefore);
        state.machine = machine;
    }
    state.parts = RunParts();
    state.parts.log = state.parts.console = state.parts.errors = nullptr;
    return state;
}

std::FILE* RestoreMachineState(const MachineState& state) {
    SimulatedMachine& machine = Machine();
    {
        const SetAside<std::map<std::string, SimulatedJournal>> journals(machine.journals);
        machine = state.machine;
    }
    SimulatedRunParts& parts = RunParts();
    std::FILE* const log = parts.log;
    std::FILE* const console = parts.console;
    std::FILE* const errors = parts.errors;
    parts = state.parts;
    parts.console = console;
    parts.errors = errors;
    if (!parts.logOpened) {
        if (log != nullptr) std::fclose(log);
        LogCapture().Finish();
        return nullptr;
    }
    parts.log = log != nullptr ? log : LogCapture().Open(Discard, true);
    if (parts.log == nullptr) throw std::bad_alloc();
    return parts.log;
}

std::string MachineStateKey() { return KeyOf(Machine(), RunParts()); }

void RememberPathKeys(bool remember) {
    RememberedPathKeys().reset(remember ? new std::unordered_map<std::string, std::string> : nullptr);
}

std::string SimulatedPathKey(const std::string& path) {
    std::unordered_map<std::string, std::string>* remembered = RememberedPathKeys().get();
    // A relative path names another entry when the current directory changes.
    if (remembered == nullptr || !IsAbsoluteCommandPath(path.c_str())) return real::PathIdentity(path);
    const auto known = remembered->find(path);
    if (known != remembered->end()) return known->second;
    return remembered->emplace(path, real::PathIdentity(path)).first->second;
}

}  // namespace platform
