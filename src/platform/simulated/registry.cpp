// The registry of the simulated machine: the values the simulator was given,
// their keys and every key above them. Keys and value names compare as the
// build's registry compares them.
#include <cstring>

#include "platform/real_machine.h"
#include "platform/simulated/simulated_machine.h"
#include "platform/windows_errors.h"

namespace platform {

namespace {

// Open keys by handle - 1; an empty entry is free.
std::vector<std::string>& OpenKeys() {
    static std::vector<std::string> keys;
    return keys;
}

bool KeyExists(const std::string& keyForm) {
    const SimulatedMachine& machine = Machine();
    for (const std::string& key : machine.registryKeys) {
        const std::string form = real::RegistryNameForm(key);
        if (form == keyForm || form.compare(0, keyForm.size() + 1, keyForm + "\\") == 0) return true;
    }
    for (const auto& value : machine.registryValues) {
        const std::string form = real::RegistryNameForm(value.first);
        if (form.compare(0, keyForm.size() + 1, keyForm + "\\") == 0) return true;
    }
    return false;
}

}  // namespace

int OpenMachineKey(const char* keyPath, std::uint32_t /*access*/, RegistryKey* key) {
    const std::string keyForm = real::RegistryNameForm(keyPath);
    if (keyForm.empty() || !KeyExists(keyForm)) return kErrorFileNotFound;
    auto& keys = OpenKeys();
    std::size_t slot = 0;
    while (slot < keys.size() && !keys[slot].empty()) ++slot;
    if (slot == keys.size()) keys.emplace_back();
    keys[slot] = keyForm;
    *key = static_cast<RegistryKey>(slot + 1);
    return 0;
}

// A value's data is its text and the string end, as a string value holds it.
int QueryKeyValue(RegistryKey key, const char* valueName, void* data, std::uint32_t* size) {
    const auto& keys = OpenKeys();
    if (key <= 0 || static_cast<std::size_t>(key) > keys.size() || keys[key - 1].empty()) return kErrorInvalidHandle;
    const std::string wanted = keys[key - 1] + "\\" + real::RegistryNameForm(valueName);
    for (const auto& value : Machine().registryValues) {
        if (real::RegistryNameForm(value.first) != wanted) continue;
        const std::uint32_t valueSize = static_cast<std::uint32_t>(value.second.size() + 1);
        if (data == nullptr) {
            *size = valueSize;
            return 0;
        }
        const std::uint32_t room = *size;
        *size = valueSize;
        if (room < valueSize) return kErrorMoreData;
        std::memcpy(data, value.second.c_str(), valueSize);
        return 0;
    }
    return kErrorFileNotFound;
}

void CloseMachineKey(RegistryKey key) {
    auto& keys = OpenKeys();
    if (key > 0 && static_cast<std::size_t>(key) <= keys.size()) keys[key - 1].clear();
}

}  // namespace platform
