// The registry on POSIX: the directory named by OSTMERROW_REGISTRY holds one
// directory per key (HKEY_LOCAL_MACHINE\A\B is .../HKEY_LOCAL_MACHINE/A/B) and
// one regular file per value, whose bytes are the value's data.
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/windows_errors.h"

namespace platform {

namespace {

// KEY_READ: query, enumerate, notify and read control. Anything more needs a writable key.
constexpr std::uint32_t kReadAccess = 0x00020019;

// Open keys are directory paths kept for the handle's lifetime.
std::vector<std::string>& OpenKeys() {
    static std::vector<std::string> keys;
    return keys;
}

// A handle is its slot number plus one, so 1 means keys[0] and zero is never valid. An empty
// string marks a closed slot. The pointer leads into the vector, so a later OpenMachineKey that
// grows it can invalidate it.
const std::string* KeyDirectory(RegistryKey key) {
    const auto& keys = OpenKeys();
    if (key <= 0 || static_cast<std::size_t>(key) > keys.size()) return nullptr;
    const std::string& directory = keys[static_cast<std::size_t>(key) - 1];
    return directory.empty() ? nullptr : &directory;
}

}  // namespace

int OpenMachineKey(const char* keyPath, std::uint32_t access, RegistryKey* key) {
    const char* root = std::getenv("OSTMERROW_REGISTRY");
    if (root == nullptr || *root == '\0') return kErrorFileNotFound;
    std::string directory = std::string(root) + "/HKEY_LOCAL_MACHINE/" + keyPath;
    for (char& c : directory) {
        if (c == '\\') c = '/';
    }
    struct stat info = {};
    if (stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return kErrorFileNotFound;
    // Access 0x00020019, with or without kKeyWow64View64, leaves 0 here and needs R_OK alone; a
    // bit outside both needs W_OK too.
    const bool wantsWrite = (access & ~(kReadAccess | kKeyWow64View64)) != 0;
    if (::access(directory.c_str(), wantsWrite ? (R_OK | W_OK) : R_OK) != 0) return kErrorAccessDenied;
    auto& keys = OpenKeys();
    // The first closed slot is reused: with handles 1 and 3 open, the next is 2. A handle must
    // therefore not be used after its close.
    std::size_t slot = 0;
    while (slot < keys.size() && !keys[slot].empty()) ++slot;
    if (slot == keys.size()) keys.emplace_back();
    keys[slot] = directory;
    *key = static_cast<RegistryKey>(slot + 1);
    return 0;
}

int QueryKeyValue(RegistryKey key, const char* valueName, void* data, std::uint32_t* size) {
    const std::string* directory = KeyDirectory(key);
    if (directory == nullptr) return kErrorInvalidHandle;
    const std::string valuePath = *directory + "/" + valueName;
    struct stat info = {};
    // A subkey is a directory, so its name is not found as a value.
    if (stat(valuePath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return kErrorFileNotFound;
    std::ifstream in(valuePath, std::ios::binary);
    if (!in) return kErrorAccessDenied;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::uint32_t valueSize = static_cast<std::uint32_t>(bytes.size());
    // Without a buffer the call only reports the size.
    if (data == nullptr) {
        *size = valueSize;
        return 0;
    }
    // The caller's room is saved before the value's size replaces it. Room 4 for a 10-byte value
    // returns kErrorMoreData with size 10 and leaves data untouched.
    const std::uint32_t room = *size;
    *size = valueSize;
    if (room < valueSize) return kErrorMoreData;
    std::memcpy(data, bytes.data(), valueSize);
    return 0;
}

void CloseMachineKey(RegistryKey key) {
    auto& keys = OpenKeys();
    // The slot is emptied, not erased, so other handles keep their numbers; an invalid or closed
    // handle is ignored.
    if (KeyDirectory(key) != nullptr) keys[static_cast<std::size_t>(key) - 1].clear();
}

}  // namespace platform
