/*
 * Copies the simulated machine out and back, and boils it down to a text for comparing two states.
 * Saving and restoring work on the one object that Machine() gives; the large or run-bound parts
 * are swapped out around the copy, so they are neither duplicated nor overwritten. Path keys,
 * which the notes on files are filed under, are also made here, through a cache that can be
 * switched on.
 */
#include "platform/simulated/machine_state.h"

#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/real_machine.h"
#include "platform/simulated/simulated_parts.h"

namespace platform {

namespace {

// Holds a part of the machine aside, empty in its place, until the scope ends.
template <typename Part>
class SetAside {
public:
    explicit SetAside(Part& part) : part_(part) { std::swap(part_, aside_); }
    // Swaps back on every way out; whatever was assigned to the part meanwhile is dropped with
    // `aside_`.
    ~SetAside() { std::swap(part_, aside_); }
    SetAside(const SetAside&) = delete;
    SetAside& operator=(const SetAside&) = delete;

private:
    Part& part_;
    Part aside_;
};

// The path keys remembered, while they are.
std::unique_ptr<std::unordered_map<std::string, std::string>>& RememberedPathKeys() {
    static std::unique_ptr<std::unordered_map<std::string, std::string>> keys;
    return keys;
}

// The closing zero keeps neighbours apart: "ab", "c" and "a", "bc" give different keys.
void AddField(std::string* key, const std::string& field) {
    key->append(field);
    key->push_back('\0');
}

// Every part of the machine a later step may read, but the argument files' bytes.
std::string KeyOf(const SimulatedMachine& machine) {
    std::string key;
    for (const auto& [file, noted] : machine.files) {
        AddField(&key, file);
        // A deletion noted as "-" differs from no note at all, where the real file answers.
        AddField(&key, (noted.exists ? "+" : "-") + noted.name);
    }
    const SimulatedService& service = machine.service;
    const SimulatedRun& run = machine.run;
    AddField(&key, std::to_string(service.present) + std::to_string(static_cast<int>(service.state)) +
                       std::to_string(service.stopPending) + std::to_string(run.restartedNow) +
                       std::to_string(run.logOpened));
    AddField(&key, service.binary);
    AddField(&key, run.journalKey);
    AddField(&key, run.journalPath);
    AddField(&key, run.logKey);
    for (const auto& [name, value] : run.environment) AddField(&key, name + '=' + value);
    return key;
}

}  // namespace

MachineState SaveMachineState() {
    SimulatedMachine& machine = Machine();
    const SetAside<std::map<std::string, SimulatedJournal>> journals(machine.journals);
    const SetAside<std::vector<char>> journalBefore(machine.run.journalBefore);
    const SetAside<RunOutputs> outputs(machine.run.outputs);
    // The copy is made before the guards' destructors run, so it lacks the three parts while the
    // machine gets them back.
    return machine;
}

LogFile RestoreMachineState(const MachineState& state) {
    SimulatedMachine& machine = Machine();
    const SetAside<std::map<std::string, SimulatedJournal>> journals(machine.journals);
    const SetAside<RunOutputs> outputs(machine.run.outputs);
    // `journalBefore` is not set aside: it becomes the state's, empty after SaveMachineState.
    // Swapping the journals moves no bytes, so a mapped view stays valid.
    machine = state;
    return RunLogOf(machine.run);
}

std::string MachineStateKey() { return KeyOf(Machine()); }

void RememberPathKeys(bool remember) {
    // Remembering anew starts from an empty map, dropping earlier answers.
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
