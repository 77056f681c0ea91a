// The marked-file copier over small real files in a private directory.
// Input: one byte (bit 0 the scramble type 1 or 2, bit 1 destinations left
// over from an earlier copy, bit 2 a plain copy as well, or for a marked file
// mode 0 instead of the type), then the file's content. Scrambling and
// unscrambling give back the same bytes; a marked file is unscrambled with
// its marker's type whatever the mode; an empty body is refused.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "staging/marked_file_copier.h"

namespace {

std::string g_directory;

std::string PathOf(const char* name) { return g_directory + "/" + name; }

void RemoveDirectory() {
    for (const char* name : {"source", "scrambled", "back"}) std::remove(PathOf(name).c_str());
    std::remove(g_directory.c_str());
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    FUZZ_CHECK(file != nullptr);
    FUZZ_CHECK(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
    FUZZ_CHECK(std::fclose(file) == 0);
}

// The file's bytes; "<missing>" when it cannot be opened.
std::string ReadBytes(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return "<missing>";
    std::string bytes;
    char block[4096];
    std::size_t got;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) bytes.append(block, got);
    std::fclose(file);
    return bytes;
}

const unsigned char* MarkerOf(std::uint32_t type) { return type == 1 ? kMarkerType1 : kMarkerType2; }

std::uint32_t ReferenceMarkerType(const std::string& bytes) {
    if (bytes.size() < kMarkerLength) return 0;
    const char* trailer = bytes.data() + bytes.size() - kMarkerLength;
    for (std::uint32_t type = 1; type <= 2; ++type) {
        if (std::memcmp(trailer, MarkerOf(type), kMarkerLength) == 0) return type;
    }
    return 0;
}

std::string Transformed(std::uint32_t type, std::string bytes) {
    for (char& c : bytes) c = static_cast<char>(TransformByte(type, static_cast<unsigned char>(c)));
    return bytes;
}

// Each transform is a bijection, its own inverse and not the identity.
void CheckTransforms() {
    for (std::uint32_t type = 1; type <= 2; ++type) {
        bool identity = true;
        bool seen[256] = {};
        for (int byte = 0; byte < 256; ++byte) {
            const unsigned char once = TransformByte(type, static_cast<unsigned char>(byte));
            FUZZ_CHECK(TransformByte(type, once) == byte);
            FUZZ_CHECK(!seen[once]);
            seen[once] = true;
            identity = identity && once == byte;
        }
        FUZZ_CHECK(!identity);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/ostmerrow-copier-fuzz.XXXXXX";
    FUZZ_CHECK(mkdtemp(&pattern[0]) != nullptr);
    g_directory = pattern;
    std::atexit(RemoveDirectory);
    CheckTransforms();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const std::uint8_t options = input.Byte();
    const std::uint32_t type = 1 + (options & 1);
    const bool leftOver = (options & 2) != 0;
    const bool alsoPlain = (options & 4) != 0;
    const std::string content = input.Rest();
    const std::string source = PathOf("source");
    const std::string scrambled = PathOf("scrambled");
    const std::string back = PathOf("back");
    WriteBytes(source, content);
    for (const std::string& destination : {scrambled, back}) {
        if (leftOver) WriteBytes(destination, "left over");
        else std::remove(destination.c_str());
    }
    MarkedFileCopier copier;

    const std::uint32_t marker = ReferenceMarkerType(content);
    if (marker != 0) {
        // A marked file is unscrambled with its own type, in every mode; a
        // bare marker leaves nothing to unscramble.
        const std::string body = content.substr(0, content.size() - kMarkerLength);
        FUZZ_CHECK(copier.Copy(source.c_str(), back.c_str(), alsoPlain ? 0 : type) == (body.empty() ? 10 : 0));
        FUZZ_CHECK(ReadBytes(back) == Transformed(marker, body));
        return 0;
    }
    if (alsoPlain) {
        FUZZ_CHECK(copier.Copy(source.c_str(), back.c_str(), 0) == 0);
        FUZZ_CHECK(ReadBytes(back) == content);
    }
    if (content.empty()) {
        FUZZ_CHECK(copier.Copy(source.c_str(), scrambled.c_str(), type) == 10);
        FUZZ_CHECK(ReadBytes(scrambled).empty());
        return 0;
    }
    // Scrambled, then unscrambled: the same bytes again.
    FUZZ_CHECK(copier.Copy(source.c_str(), scrambled.c_str(), type) == 0);
    const std::string marked(reinterpret_cast<const char*>(MarkerOf(type)), kMarkerLength);
    FUZZ_CHECK(ReadBytes(scrambled) == Transformed(type, content) + marked);
    FUZZ_CHECK(copier.Copy(scrambled.c_str(), back.c_str(), 0) == 0);
    FUZZ_CHECK(ReadBytes(back) == content);
    return 0;
}
