/*
 * Runs a second copy of the current executable with the verb sleep as a detached process and
 * returns its process id, or 0 when the path lookup or the start fails.
 */
#include <windows.h>

#include <string>

long StartDetachedSleeper(const char* milliseconds) {
    char self[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, self, sizeof self);
    if (length == 0 || length >= sizeof self) return 0;
    std::string commandLine = std::string("\"") + self + "\" sleep " + milliseconds;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, TRUE, DETACHED_PROCESS, nullptr, nullptr, &startup,
                        &process)) {
        return 0;
    }
    // Closing both handles does not end the sleeper.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<long>(process.dwProcessId);
}
