/*
 * Opens keys under HKEY_LOCAL_MACHINE, queries their values and closes them; the registry calls
 * return their status, so a failed open or query also stores it as the last error.
 */
#include <windows.h>

#include "platform/platform.h"

namespace platform {

int OpenMachineKey(const char* keyPath, std::uint32_t access, RegistryKey* key) {
    HKEY opened = nullptr;
    const LONG status = RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, access, &opened);
    if (status != ERROR_SUCCESS) {
        SetLastError(static_cast<DWORD>(status));
        return static_cast<int>(status);
    }
    *key = reinterpret_cast<RegistryKey>(opened);
    return 0;
}

// `*size` goes in as the capacity of `data` in bytes and comes out as the value's length, or the
// length needed on ERROR_MORE_DATA.
int QueryKeyValue(RegistryKey key, const char* valueName, void* data, std::uint32_t* size) {
    DWORD length = *size;
    const LONG status =
        RegQueryValueExA(reinterpret_cast<HKEY>(key), valueName, nullptr, nullptr, static_cast<BYTE*>(data), &length);
    *size = length;
    if (status != ERROR_SUCCESS) SetLastError(static_cast<DWORD>(status));
    return static_cast<int>(status);
}

void CloseMachineKey(RegistryKey key) { RegCloseKey(reinterpret_cast<HKEY>(key)); }

}  // namespace platform
