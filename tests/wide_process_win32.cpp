/*
 * Tests whether a wide string survives conversion to the ANSI code page, and starts a child
 * process, blocking until it ends to hand back its exit code.
 */
#include "wide_process.h"

#include <windows.h>

bool HasAnsiForm(const wchar_t* text) {
    // The conversion below rejects its flag and its substitution result for UTF-8, so that code
    // page must be answered first.
    if (GetACP() == CP_UTF8) return true;
    // The flag stops look-alike mapping, such as fullwidth letters to plain ones; length -1 counts
    // the terminator, so "job" gives 4.
    const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return false;
    std::string narrow(static_cast<std::size_t>(size), '\0');
    BOOL substituted = FALSE;
    return WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, -1, &narrow[0], size, nullptr, &substituted) != 0 &&
           !substituted;
}

std::uint32_t RunAndWait(std::wstring commandLine, const std::filesystem::path& directory,
                         const std::filesystem::path& errorFile, bool withoutStandardHandles) {
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    // Null handles: the program has no standard streams at all.
    if (withoutStandardHandles) startup.dwFlags = STARTF_USESTDHANDLES;
    HANDLE errors = INVALID_HANDLE_VALUE;
    if (!errorFile.empty()) {
        SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
        errors = CreateFileW(errorFile.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        if (errors == INVALID_HANDLE_VALUE) return 0xFFFFFFFFu;
        startup.dwFlags = STARTF_USESTDHANDLES;
        // The flag covers all three handles, so input and output must be filled in too.
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
        startup.hStdError = errors;
    }
    PROCESS_INFORMATION process = {};
    // CreateProcessW may write into the command line, hence the by-value parameter; handles are
    // inherited only when there is an error file to pass.
    const BOOL started = CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, errors != INVALID_HANDLE_VALUE, 0,
                                        nullptr, directory.wstring().c_str(), &startup, &process);
    if (errors != INVALID_HANDLE_VALUE) CloseHandle(errors);
    if (!started) return 0xFFFFFFFFu;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0xFFFFFFFFu;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}
