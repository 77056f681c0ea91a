// The Windows build's registry: the real one of the Wine prefix (or of the
// machine), written with reg.exe. Keys a test creates are deleted after it.
#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "platform/platform.h"
#include "registry_fixture.h"

namespace {

// An argument for reg.exe in double quotes, by the rules the runtime splits
// command lines with: backslashes before a quote are doubled, quotes escaped.
std::string Quoted(const std::string& text) {
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (char c : text) {
        if (c == '\\') {
            ++backslashes;
        } else {
            if (c == '"') quoted.append(backslashes + 1, '\\');
            backslashes = 0;
        }
        quoted += c;
    }
    quoted.append(backslashes, '\\');
    return quoted + "\"";
}

std::string ViewOption(RegistryView view) {
    switch (view) {
    case RegistryView::Bits32: return " /reg:32";
    case RegistryView::Bits64: return " /reg:64";
    default: return "";
    }
}

std::string KeyArgument(const std::string& keyPath) { return Quoted("HKLM\\" + keyPath); }

// reg.exe by its full path, so that a test may change PATH or remove it.
int RunReg(const std::string& arguments) {
    char systemDirectory[MAX_PATH];
    const UINT length = GetSystemDirectoryA(systemDirectory, sizeof systemDirectory);
    if (length == 0 || length >= sizeof systemDirectory) return -1;
    const std::string command = std::string(systemDirectory) + "\\reg.exe " + arguments + " >NUL 2>&1";
    int startError = 0;
    return platform::RunCommandLine(command.c_str(), &startError);
}

std::string Hex(const std::string& bytes) {
    std::string hex;
    char digits[3];
    for (unsigned char byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02X", byte);
        hex += digits;
    }
    return hex;
}

}  // namespace

void RegistryFixture::SetUp() { JobFixture::SetUp(); }

void RegistryFixture::TearDown() {
    DeleteCreatedKeys();
    JobFixture::TearDown();
}

void RegistryFixture::DeleteCreatedKeys() {
    std::sort(createdKeys_.begin(), createdKeys_.end());
    createdKeys_.erase(std::unique(createdKeys_.begin(), createdKeys_.end()), createdKeys_.end());
    for (const auto& [keyPath, view] : createdKeys_) DeleteMachineKey(keyPath, view);
    createdKeys_.clear();
}

void RegistryFixture::CreateMachineKey(const std::string& keyPath, RegistryView view) {
    createdKeys_.emplace_back(keyPath, view);
    EXPECT_EQ(RunReg("add " + KeyArgument(keyPath) + " /f" + ViewOption(view)), 0) << keyPath;
}

void RegistryFixture::SetMachineString(const std::string& keyPath, const std::string& valueName,
                                       const std::string& text, RegistryView view) {
    createdKeys_.emplace_back(keyPath, view);
    EXPECT_EQ(RunReg("add " + KeyArgument(keyPath) + " /v " + Quoted(valueName) + " /t REG_SZ /d " + Quoted(text) +
                     " /f" + ViewOption(view)),
              0)
        << keyPath;
}

void RegistryFixture::SetMachineBytes(const std::string& keyPath, const std::string& valueName,
                                      const std::string& bytes, RegistryView view) {
    createdKeys_.emplace_back(keyPath, view);
    EXPECT_EQ(RunReg("add " + KeyArgument(keyPath) + " /v " + Quoted(valueName) + " /t REG_BINARY /d " +
                     Quoted(Hex(bytes)) + " /f" + ViewOption(view)),
              0)
        << keyPath;
}

void RegistryFixture::DeleteMachineKey(const std::string& keyPath, RegistryView view) {
    RunReg("delete " + KeyArgument(keyPath) + " /f" + ViewOption(view));
}

bool RegistryFixture::HasSeparateViews() { return true; }
