// Black-box fixture for the registry under HKEY_LOCAL_MACHINE, as each build
// has it: on the host build the directory OSTMERROW_REGISTRY inside the job
// directory; on Windows the real registry, written with reg.exe, where every
// key a test creates is deleted again after it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "job_fixture.h"

/// The suite's first key, whose value Path the runner's path retry reads.
constexpr char kSuiteKey[] = "SOFTWARE\\Brandvik\\Corvane Suite\\Quorlix";

/// The registry view a key is written to. `Native` is the view this test
/// process (and the program, built alike) opens by default; on the host build
/// the three are one.
enum class RegistryView { Native, Bits32, Bits64 };

class RegistryFixture : public JobFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Creates HKLM\keyPath (with the keys above it) in the view; it is deleted
    /// after the test.
    void CreateMachineKey(const std::string& keyPath, RegistryView view = RegistryView::Native);
    /// Sets a string value of HKLM\keyPath, creating the key as above.
    void SetMachineString(const std::string& keyPath, const std::string& valueName, const std::string& text,
                          RegistryView view = RegistryView::Native);
    /// Sets a value whose data are exactly `bytes`, without a terminator (a
    /// binary value on Windows), creating the key as above.
    void SetMachineBytes(const std::string& keyPath, const std::string& valueName, const std::string& bytes,
                         RegistryView view = RegistryView::Native);
    /// Deletes HKLM\keyPath and everything below it; a missing key is no failure.
    void DeleteMachineKey(const std::string& keyPath, RegistryView view = RegistryView::Native);
    /// Deletes every key this test has created so far (also done after the test).
    void DeleteCreatedKeys();
    /// False where the 32-bit and the 64-bit view are one (the host build).
    static bool HasSeparateViews();

private:
    std::vector<std::pair<std::string, RegistryView>> createdKeys_;
};
