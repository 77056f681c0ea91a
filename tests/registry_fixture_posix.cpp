// The host build's registry: HKEY_LOCAL_MACHINE\A\B is the directory
// registry/HKEY_LOCAL_MACHINE/A/B of the job directory, a value a file in it.
#include "registry_fixture.h"

namespace {

const char kRegistryDirectory[] = "registry";

// Gives a path relative to the job directory, so callers that use the file system directly put
// JobDir() in front. A\B becomes registry/HKEY_LOCAL_MACHINE/A/B.
std::string KeyDirectory(const std::string& keyPath) {
    std::string relative = std::string(kRegistryDirectory) + "/HKEY_LOCAL_MACHINE/" + keyPath;
    for (char& c : relative) {
        if (c == '\\') c = '/';
    }
    return relative;
}

}  // namespace

void RegistryFixture::SetUp() {
    JobFixture::SetUp();
    fs::create_directories(JobDir() / kRegistryDirectory);
    SetEnv("OSTMERROW_REGISTRY", (JobDir() / kRegistryDirectory).string().c_str());
}

// The keys go with the job directory.
void RegistryFixture::TearDown() { JobFixture::TearDown(); }

// Empties the whole tree instead of walking createdKeys_, which this build does not fill. The root
// is made again so that OSTMERROW_REGISTRY still names an existing directory.
void RegistryFixture::DeleteCreatedKeys() {
    fs::remove_all(JobDir() / kRegistryDirectory);
    fs::create_directories(JobDir() / kRegistryDirectory);
}

void RegistryFixture::CreateMachineKey(const std::string& keyPath, RegistryView) {
    fs::create_directories(JobDir() / KeyDirectory(keyPath));
}

// No value type is kept here, so a string is stored just as raw bytes are.
void RegistryFixture::SetMachineString(const std::string& keyPath, const std::string& valueName,
                                       const std::string& text, RegistryView view) {
    SetMachineBytes(keyPath, valueName, text, view);
}

void RegistryFixture::SetMachineBytes(const std::string& keyPath, const std::string& valueName,
                                      const std::string& bytes, RegistryView view) {
    CreateMachineKey(keyPath, view);
    WriteFile(KeyDirectory(keyPath) + "/" + valueName, bytes);
}

// Subkeys are subdirectories and go with their key; remove_all reports no error for a path that
// does not exist.
void RegistryFixture::DeleteMachineKey(const std::string& keyPath, RegistryView) {
    fs::remove_all(JobDir() / KeyDirectory(keyPath));
}

bool RegistryFixture::HasSeparateViews() { return false; }
