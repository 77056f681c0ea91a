// Windows: programs started with a wide command line, as a caller there may
// start them, and what the ANSI code page can spell.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

/// True when `text` has an exact form in the ANSI code page (always under the
/// UTF-8 code page).
bool HasAnsiForm(const wchar_t* text);

/// Runs `commandLine` with `directory` as current directory and waits for it.
/// With `errorFile`, its standard error goes there; `withoutStandardHandles`
/// starts it with none at all. Its exit code, or 0xFFFFFFFF when it cannot
/// start.
std::uint32_t RunAndWait(std::wstring commandLine, const std::filesystem::path& directory,
                         const std::filesystem::path& errorFile = std::filesystem::path(),
                         bool withoutStandardHandles = false);
