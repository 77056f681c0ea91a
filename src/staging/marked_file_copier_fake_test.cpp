// The copier with each platform call it makes failing in turn: a read that
// breaks off, a write that fills the disk, a probe or an open that is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake/fake_platform.h"
#include "scratch_directory.h"
#include "staging/marked_file_copier.h"

namespace {

std::string Transformed(std::uint32_t type, const std::string& bytes) {
    std::string result = bytes;
    for (char& c : result) c = static_cast<char>(TransformByte(type, static_cast<unsigned char>(c)));
    return result;
}

using CopierFaults = ScratchDirectoryTest;

// Whatever call fails, the copy is whole with result 0, or it fails and its
// destination is empty (or was never made): never part of the content.
TEST_F(CopierFaults, ACopyIsWholeOrEmptyWhicheverCallFails) {
    std::string plain(5 * 1024 * 1024 / 2, '\0');
    for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<char>((i * 7919) >> 5);
    const std::string marker(reinterpret_cast<const char*>(kMarkerType1), kMarkerLength);
    const struct {
        const char* name;
        std::string source;
        std::uint32_t mode;
        std::string copy;
    } cases[] = {
        {"plain copy", plain, 0, plain},
        {"unscrambled", Transformed(1, plain) + marker, 0, plain},
        {"scrambled", plain, 1, Transformed(1, plain) + marker},
    };
    for (const auto& c : cases) {
        WriteFile("source", c.source);
        bool failedOnce = false;
        for (std::size_t failing = 1;; ++failing) {
            SCOPED_TRACE(std::string(c.name) + ", failing call " + std::to_string(failing));
            Fake().Reset();
            Fake().realFiles = true;
            Fake().failingCall = failing;
            fs::remove(dir_ / "destination");
            MarkedFileCopier copier;
            const std::int32_t result = copier.Copy(PathOf("source").c_str(), PathOf("destination").c_str(), c.mode);
            if (Fake().failedCall.empty()) {
                EXPECT_EQ(result, 0);
                EXPECT_TRUE(ReadFile("destination") == c.copy);
                break;
            }
            failedOnce = true;
            EXPECT_NE(result, 0) << Fake().failedCall;
            EXPECT_EQ(ReadFile("destination").size(), 0u) << Fake().failedCall;
            EXPECT_EQ(ReadFile("source").size(), c.source.size());
        }
        EXPECT_TRUE(failedOnce);
    }
}

}  // namespace
