// The program's application manifest: the Windows versions it knows, paths
// past MAX_PATH, and no elevation.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

std::string ManifestOf(const char* program) {
    // Mapped as data, the program's resources can be read without running any of its code.
    HMODULE module = LoadLibraryExA(program, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (module == nullptr) return std::string();
    std::string text;
    if (HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24))) {
        HGLOBAL loaded = LoadResource(module, found);
        const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
        // The size comes from the resource itself, not from a terminating zero. The bytes lie in
        // the mapped module, so they are copied before FreeLibrary unmaps it.
        if (bytes != nullptr) text.assign(static_cast<const char*>(bytes), SizeofResource(module, found));
    }
    FreeLibrary(module);
    return text;
}

TEST(Manifest, ProgramDeclaresItsSystemsLongPathsAndNoElevation) {
    // A program that cannot be loaded or has no such resource gives an empty text, in which no
    // entry is found, so each expectation below fails.
    const std::string manifest = ManifestOf(OSTMERROW_PROGRAM_FILE);
    for (const char* entry : {"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
                              "{1f676c76-80e1-4239-95bb-83d0f6d0da78}", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",
                              ">true</longPathAware>", "level=\"asInvoker\""}) {
        EXPECT_NE(manifest.find(entry), std::string::npos) << entry << "\n" << manifest;
    }
}

}  // namespace
