// Paths and names between the program's 8-bit texts (the ANSI code page) and
// the wide file calls, which take any path the system can hold.
#pragma once

#include <windows.h>

#include <string>

namespace platform {

/// The wide form of an 8-bit text of the ANSI code page. 0 or the error code.
int WideText(const char* text, std::wstring* wide);
/// What Win32 makes of a path: absolute against the current directory, "."
/// and ".." resolved, and its rewritings applied (a device name in the last
/// part becomes "\\.\NUL", trailing dots and blanks go). 0 or the error code,
/// never one an earlier call left behind.
int FullPathName(const std::wstring& path, std::wstring* full);
/// The extended-length wide form ("\\?\", "\\?\UNC\") of an 8-bit path: made
/// absolute against the current directory first. An empty path names nothing
/// (ERROR_PATH_NOT_FOUND). 0 or the error code.
int ExtendedPath(const char* path, std::wstring* extended);
/// CreateFileW on the extended-length form of an 8-bit path, with a handle
/// that no started program inherits. INVALID_HANDLE_VALUE with the last error
/// set on failure.
HANDLE OpenPath(const char* path, DWORD access, DWORD share, DWORD disposition, DWORD flags);
/// The 8-bit text of a wide name. 0, or ERROR_NO_UNICODE_TRANSLATION when a
/// character has no 8-bit form (`*text` then holds the name with stand-ins),
/// or another error code.
int AnsiName(const wchar_t* name, std::string* text);

}  // namespace platform
