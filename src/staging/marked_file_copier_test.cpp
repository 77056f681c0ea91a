/*
 * Runs the copier on real files in a scratch directory and compares both its result and the bytes
 * left on disk. Expected content is built in memory from a body, the byte transform and a marker,
 * then set against what `Copy` wrote. Later tests reach below `Copy` to `CopyStreams`,
 * `TransformBody` and `WriteMarker`, for results that `Copy` turns into others or catches earlier.
 * Results are written as plain numbers, so renumbering `CopyResult` fails here.
 */
#include "staging/marked_file_copier.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "scratch_directory.h"

namespace {

// The length is passed because the marker arrays have no terminating zero.
const std::string kMarker1(reinterpret_cast<const char*>(kMarkerType1), kMarkerLength);
const std::string kMarker2(reinterpret_cast<const char*>(kMarkerType2), kMarkerLength);

// Uses the copier's own `TransformByte`, so comparisons built on it show which bytes were
// transformed and where they landed. The properties of the transform itself are checked separately
// in `ByteTransformTest`.
std::string Transformed(std::uint32_t type, const std::string& bytes) {
    std::string result = bytes;
    for (char& c : result) c = static_cast<char>(TransformByte(type, static_cast<unsigned char>(c)));
    return result;
}

std::string AllByteValues() {
    std::string bytes;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
    // loop.
    for (int value = 0; value < 256; ++value) bytes += static_cast<char>(value);
    return bytes;
}

using MarkedFileCopierTest = ScratchDirectoryTest;

TEST(ByteTransformTest, EachTypeIsANonTrivialInvolutionAndTheTwoDiffer) {
    for (std::uint32_t type : {1u, 2u}) {
        int unchanged = 0;
        for (int value = 0; value < 256; ++value) {
            const auto byte = static_cast<unsigned char>(value);
            // Unscrambling applies the same function again, so this must hold for both types. Type
            // 2 takes 0x12 to 0x21, then by XOR 0x99 to 0xB8; the second pass gives 0x8B, then
            // 0x12.
            EXPECT_EQ(TransformByte(type, TransformByte(type, byte)), byte) << "type " << type << " byte " << value;
            // Single fixed points are allowed: type 2 leaves 0x09 as it is, since 0x90 XOR 0x99 is
            // 0x09. Only a transform that changes nothing at all fails.
            if (TransformByte(type, byte) == byte) ++unchanged;
        }
        EXPECT_LT(unchanged, 256) << "type " << type << " is the identity";
    }
    int same = 0;
    for (int value = 0; value < 256; ++value) {
        const auto byte = static_cast<unsigned char>(value);
        if (TransformByte(1, byte) == TransformByte(2, byte)) ++same;
    }
    EXPECT_LT(same, 256);
}

// One copier serves every case in a row, as the staging set uses it.
TEST_F(MarkedFileCopierTest, CopiesByMarkerAndMode) {
    // The explicit length 15 keeps the zero byte and the 0xFF after it, which a plain C string
    // would lose. The marker in the middle must be copied as content, since only the last ten
    // bytes of a file decide.
    const std::string body = std::string("update body\r\n\0\xff", 15) + kMarker1 + " inside";
    struct Case {
        const char* name;
        std::string source;
        std::uint32_t mode;
        std::int32_t result;
        std::string destination;
    };
    // A marker in the source overrides the mode, so mode 2 on a type-1 file still unscrambles it
    // as type 1. A file of only a marker has 10 - 10 = 0 body bytes: `TransformBody` answers 6,
    // and `Copy` reports 10 with the destination emptied. An empty file is a valid plain copy but
    // has nothing to scramble.
    const std::vector<Case> cases = {
        {"type-1 marked, mode 0", Transformed(1, body) + kMarker1, 0, 0, body},
        {"type-2 marked, mode 0", Transformed(2, body) + kMarker2, 0, 0, body},
        {"type-1 marked, mode 2", Transformed(1, body) + kMarker1, 2, 0, body},
        {"type-2 marked, mode 1", Transformed(2, body) + kMarker2, 1, 0, body},
        {"unmarked, mode 0", body, 0, 0, body},
        {"unmarked, mode 1", body, 1, 0, Transformed(1, body) + kMarker1},
        {"unmarked, mode 2", body, 2, 0, Transformed(2, body) + kMarker2},
        {"marker at the start only", kMarker1 + body, 0, 0, kMarker1 + body},
        {"nine bytes of a marker", kMarker1.substr(1), 0, 0, kMarker1.substr(1)},
        {"nothing but a marker", kMarker2, 0, 10, ""},
        {"empty, mode 0", "", 0, 0, ""},
        {"empty, mode 1", "", 1, 10, ""},
        {"empty, mode 2", "", 2, 10, ""},
    };
    // `lastSize` carries over between cases and also receives the destination's size, so
    // `CopyStreams` must probe the source again before comparing sizes.
    MarkedFileCopier copier;
    for (const Case& c : cases) {
        WriteFile("source", c.source);
        // The old content is 96 bytes and the longest expected result 42, so a destination that
        // was not truncated would show leftover x's.
        WriteFile("destination", std::string(3 * body.size(), 'x'));  // emptied by every copy
        EXPECT_EQ(copier.Copy(PathOf("source").c_str(), PathOf("destination").c_str(), c.mode), c.result) << c.name;
        EXPECT_EQ(ReadFile("destination"), c.destination) << c.name;
        EXPECT_EQ(ReadFile("source"), c.source) << c.name;
    }
}

TEST_F(MarkedFileCopierTest, RoundTripKeepsEveryByteValue) {
    const std::string original = AllByteValues() + AllByteValues();
    WriteFile("plain", original);
    MarkedFileCopier copier;
    for (std::uint32_t type : {1u, 2u}) {
        ASSERT_EQ(copier.Copy(PathOf("plain").c_str(), PathOf("scrambled").c_str(), type), 0);
        EXPECT_EQ(ReadFile("scrambled"), Transformed(type, original) + (type == 1 ? kMarker1 : kMarker2));
        // Mode 0 names no type; the marker alone tells the copier which transform to undo.
        ASSERT_EQ(copier.Copy(PathOf("scrambled").c_str(), PathOf("back").c_str(), 0), 0);
        EXPECT_EQ(ReadFile("back"), original) << "type " << type;
    }
}

// Files of several blocks, with the marker's bytes split across the last two.
TEST_F(MarkedFileCopierTest, CopiesFilesLargerThanABlock) {
    std::string original;
    // The product stays within a 32-bit int: the largest is 199999 * 7919 = 1583792081. A much
    // longer loop would overflow.
    for (int i = 0; i < 200000; ++i) original += static_cast<char>((i * 7919) >> 3);
    for (std::size_t size : {original.size(), std::size_t{65536 + 5}}) {
        const std::string content = original.substr(0, size);
        WriteFile("plain", content);
        MarkedFileCopier copier;
        ASSERT_EQ(copier.Copy(PathOf("plain").c_str(), PathOf("copy").c_str(), 0), 0);
        EXPECT_EQ(ReadFile("copy"), content);
        ASSERT_EQ(copier.Copy(PathOf("plain").c_str(), PathOf("scrambled").c_str(), 2), 0);
        EXPECT_EQ(ReadFile("scrambled").size(), size + kMarkerLength);
        ASSERT_EQ(copier.Copy(PathOf("scrambled").c_str(), PathOf("back").c_str(), 0), 0);
        EXPECT_EQ(ReadFile("back"), content);
    }
}

TEST_F(MarkedFileCopierTest, RefusalsAndWhatTheyLeaveBehind) {
    WriteFile("source", "content");
    MarkedFileCopier copier;
    const std::string source = PathOf("source");
    const std::string missing = PathOf("missing");
    const std::string destination = PathOf("destination");

    EXPECT_EQ(copier.Copy(nullptr, destination.c_str(), 0), 15);
    EXPECT_EQ(copier.Copy(source.c_str(), nullptr, 0), 16);
    // The mode is checked before either file is probed, and it is the destination probe that
    // creates a missing file.
    EXPECT_EQ(copier.Copy(source.c_str(), destination.c_str(), 3), 10);
    EXPECT_FALSE(Exists("destination")) << "mode 3 opened the destination";

    EXPECT_EQ(copier.Copy(missing.c_str(), destination.c_str(), 0), 5);
    EXPECT_FALSE(Exists("destination")) << "a missing source created the destination";

    EXPECT_EQ(copier.Copy(source.c_str(), PathOf("no-such-dir/destination").c_str(), 0), 5);
    EXPECT_EQ(copier.Copy(source.c_str(), dir_.string().c_str(), 0), 5) << "a directory as destination";

    // Called directly, this skips the first source probe in `Copy`, which would have answered 5.
    // It stands for a source that vanishes between the two probes.
    EXPECT_EQ(copier.CopyStreams(missing.c_str(), destination.c_str(), 0), -2);
    EXPECT_EQ(ReadFile("source"), "content");
}

// A destination that can be probed for reading but not written: the plain copy
// reports 5, the transforming copy 10. Read-only attributes do not stop root on
// Linux, so the host build takes a read-only kernel attribute file and the
// full device; other builds take a read-only file.
TEST_F(MarkedFileCopierTest, DestinationThatCannotBeWritten) {
    WriteFile("source", "content");
    std::vector<std::string> unwritable;
    for (const char* candidate : {"/sys/devices/system/cpu/online", "/dev/full"}) {
        if (platform::PathExists(candidate)) unwritable.push_back(candidate);
    }
    WriteFile("read-only", "kept");
    fs::permissions(dir_ / "read-only", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Append mode tests for write access without truncating the file. A user whom the permissions
    // do not stop, such as root, gets it open, and the file is then left out.
    if (std::FILE* probe = std::fopen(PathOf("read-only").c_str(), "ab")) std::fclose(probe);
    else unwritable.push_back(PathOf("read-only"));
    if (unwritable.empty()) GTEST_SKIP() << "no destination here refuses writing";

    MarkedFileCopier copier;
    for (const std::string& destination : unwritable) {
        // `CopyStreams` picks the failure code before it opens the destination, so the same
        // refusal gives 5 or 10 by mode. /dev/full can be opened but refuses the data, which may
        // show only when the stream is flushed on closing.
        EXPECT_EQ(copier.Copy(PathOf("source").c_str(), destination.c_str(), 0), 5) << destination;
        EXPECT_EQ(copier.Copy(PathOf("source").c_str(), destination.c_str(), 1), 10) << destination;
    }
    // Windows will not delete a read-only file, so write permission is given back.
    fs::permissions(dir_ / "read-only", fs::perms::owner_all);
}

// An input that ends before the count (a source that shrank, a share that
// dropped) is a failure: nothing is invented for the missing bytes.
TEST_F(MarkedFileCopierTest, TransformBodyRefusesAnInputThatEndsEarly) {
    std::string longInput(70000, 'q');
    longInput += "tail";
    struct Case {
        const char* name;
        std::uint32_t type;
        std::string input;
        std::size_t count;
        std::int32_t result;
    };
    // A result of 5 here is `kCopyCannotOpen`, not a byte count. With "AB" and count 5 the read
    // gives 2 bytes, so the call fails before writing. With count 1 only 'A' (0x41) is
    // transformed, to 0xE4, and 'B' is ignored.
    const std::vector<Case> cases = {
        {"two bytes, count 5", 1, "AB", 5, 5},
        {"empty input", 2, "", 3, 5},
        {"ends inside the second block", 2, longInput, 1024 * 1024 + 1, 5},
        {"count below the input", 1, "AB", 1, 0},
        {"count of the input", 2, longInput, longInput.size(), 0},
    };
    for (const Case& c : cases) {
        WriteFile("input", c.input);
        std::FILE* input = std::fopen(PathOf("input").c_str(), "rb");
        std::FILE* output = std::fopen(PathOf("output").c_str(), "wb");
        ASSERT_NE(input, nullptr);
        ASSERT_NE(output, nullptr);
        EXPECT_EQ(MarkedFileCopier::TransformBody(input, output, c.count, c.type), c.result) << c.name;
        std::fclose(input);
        std::fclose(output);
        // Output is compared only on success, because `TransformBody` does not remove blocks it
        // wrote before a failure; `CopyStreams` empties the destination. The streams are closed
        // first so that buffered bytes are in the file.
        if (c.result == 0) {
            EXPECT_EQ(ReadFile("output"), Transformed(c.type, c.input.substr(0, c.count))) << c.name;
        }
    }
}

TEST_F(MarkedFileCopierTest, TransformBodyResults) {
    WriteFile("input", "abc");
    std::FILE* input = std::fopen(PathOf("input").c_str(), "rb");
    std::FILE* output = std::fopen(PathOf("output").c_str(), "wb");
    ASSERT_NE(input, nullptr);
    ASSERT_NE(output, nullptr);
    // Streams are checked first, then the count, then the type. Each call has one bad argument and
    // returns before any seek or write.
    EXPECT_EQ(MarkedFileCopier::TransformBody(nullptr, output, 3, 1), 5);
    EXPECT_EQ(MarkedFileCopier::TransformBody(input, nullptr, 3, 1), 5);
    EXPECT_EQ(MarkedFileCopier::TransformBody(input, output, 0, 1), 6);
    EXPECT_EQ(MarkedFileCopier::TransformBody(input, output, 3, 3), 10);
    EXPECT_FALSE(MarkedFileCopier::WriteMarker(output, 3));
    std::fclose(input);
    std::fclose(output);
    // Read after closing, since bytes still in the stream's buffer would not show in the file.
    EXPECT_EQ(ReadFile("output"), "") << "a refused call or an unknown marker type wrote something";
}

}  // namespace
