// The Windows extended-length path form ("\\?\"), which the wide file calls
// take at any length up to the system's limit, as pure functions over texts so
// that its rules are checked on every build. win32/wide_path.cpp applies them.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

/// Longest current directory, in characters without the terminator and a
/// trailing backslash, that Windows sets without the long-path opt-in and that
/// every program started from it can take over.
constexpr std::size_t kMaxCurrentDirectoryLength = 258;

/// The extended-length form of a full path: "\\?\" before a drive path,
/// "\\?\UNC\" in place of the two leading separators of a UNC path, forward
/// slashes turned into backslashes. A path that carries "\\?\" or the device
/// prefix "\\.\" already, and any other text, stays as it is.
inline std::wstring ExtendedLengthForm(std::wstring full) {
    const auto isSeparator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
    const bool prefixed = full.size() >= 4 && isSeparator(full[0]) && isSeparator(full[1]) &&
                          (full[2] == L'?' || full[2] == L'.') && isSeparator(full[3]);
    if (prefixed) return full;
    const bool drive = full.size() >= 3 && full[1] == L':' && isSeparator(full[2]);
    const bool unc = full.size() >= 3 && isSeparator(full[0]) && isSeparator(full[1]) && !isSeparator(full[2]);
    if (!drive && !unc) return full;
    for (wchar_t& c : full) {
        if (c == L'/') c = L'\\';
    }
    return unc ? L"\\\\?\\UNC" + full.substr(1) : L"\\\\?\\" + full;
}

/// True when the path is in the device namespace ("\\.\NUL", "//./COM1"), as
/// Win32's full-path rules make a last part named like a device.
inline bool IsDevicePath(const std::wstring& path) {
    const auto isSeparator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
    return path.size() >= 4 && isSeparator(path[0]) && isSeparator(path[1]) && path[2] == L'.' && isSeparator(path[3]);
}

/// The path without its extended-length prefix: "\\?\UNC\server" becomes
/// "\\server", "\\?\C:\x" becomes "C:\x"; any other text stays as it is.
inline std::wstring WithoutExtendedPrefix(const std::wstring& path) {
    if (path.compare(0, 8, L"\\\\?\\UNC\\") == 0) return L"\\" + path.substr(7);
    if (path.compare(0, 4, L"\\\\?\\") == 0) return path.substr(4);
    return path;
}

}  // namespace platform
