#include "staging/marked_file_copier.h"

#include <cstring>

#include "platform/platform.h"

namespace {

// Files are streamed through one block of this size, so memory use does not
// depend on the file size. The program runs on one thread and no copy nests in
// another, so the block is shared.
constexpr std::size_t kBlockSize = 1024 * 1024;

unsigned char* StreamBlock() {
    static unsigned char block[kBlockSize];
    return block;
}

// The inner loop of fixed length lets the compiler transform many bytes per
// instruction.
template <std::uint32_t type>
void TransformBytesOfType(unsigned char* bytes, std::size_t size) {
    constexpr std::size_t kStride = 64;
    std::size_t i = 0;
    for (; i + kStride <= size; i += kStride) {
        for (std::size_t j = 0; j < kStride; ++j) bytes[i + j] = TransformByte(type, bytes[i + j]);
    }
    for (; i < size; ++i) bytes[i] = TransformByte(type, bytes[i]);
}

void TransformBytes(std::uint32_t type, unsigned char* bytes, std::size_t size) {
    if (type == 1) TransformBytesOfType<1>(bytes, size);
    else TransformBytesOfType<2>(bytes, size);
}

bool SeekTo(std::FILE* stream, std::uint64_t offset) {
    return platform::SeekStream(stream, static_cast<std::int64_t>(offset), SEEK_SET) == 0;
}

// False when the stream cannot tell its size.
bool StreamSize(std::FILE* stream, std::uint64_t* size) {
    if (platform::SeekStream(stream, 0, SEEK_END) != 0) return false;
    const std::int64_t position = platform::TellStream(stream);
    if (position < 0) return false;
    *size = static_cast<std::uint64_t>(position);
    return true;
}

// The marker type of the file's last ten bytes, 0 for none or a file shorter
// than a marker, and the stream back at offset 0 with its error state cleared.
// False when the trailer cannot be read: whether the file is marked is then
// unknown, and a copy by guess could stage it still scrambled.
bool TrailerMarker(std::FILE* input, std::uint64_t fileSize, std::uint32_t* type) {
    const bool read = MarkedFileCopier::ReadTrailerMarker(input, fileSize, type);
    std::clearerr(input);
    return SeekTo(input, 0) && read;
}

// Copies the rest of `input` to `output`. The count of bytes written, which
// falls short of the input on a read or write error.
std::uint64_t CopyBlocks(std::FILE* input, std::FILE* output) {
    unsigned char* block = StreamBlock();
    std::uint64_t written = 0;
    // A short read is the end of the input, or a read error.
    for (std::size_t got = kBlockSize; got == kBlockSize;) {
        got = platform::ReadStream(input, block, kBlockSize);
        const std::size_t put = got > 0 ? platform::WriteStream(output, block, got) : 0;
        written += put;
        if (put != got) break;
    }
    return std::ferror(input) != 0 ? 0 : written;
}

// Closes both streams. True when everything written to `output` reached it.
bool CloseStreams(std::FILE* input, std::FILE* output) {
    std::fclose(input);
    const bool written = std::fflush(output) == 0 && std::ferror(output) == 0;
    return std::fclose(output) == 0 && written;
}

// A copy that failed once it began writing leaves its destination empty, as
// every other failed copy leaves it: commands must never find part of a file.
void EmptyDestination(const char* destination) {
    if (std::FILE* emptied = platform::OpenCopyDestination(destination)) std::fclose(emptied);
}

}  // namespace

std::int32_t MarkedFileCopier::Copy(const char* source, const char* destination, std::uint32_t mode) {
    if (source == nullptr) return kCopyNoSource;
    if (destination == nullptr) return kCopyNoDestination;
    if (mode > 2) return kCopyTransformFailed;
    if (platform::ProbeFileSize(source, false, &lastSize) != 0) return kCopyCannotOpen;
    // Creates a missing destination empty; it stays so if the copy fails later.
    if (platform::ProbeFileSize(destination, true, &lastSize) != 0) return kCopyCannotOpen;
    return CopyStreams(source, destination, mode);
}

std::int32_t MarkedFileCopier::CopyStreams(const char* source, const char* destination, std::uint32_t mode) {
    if (platform::ProbeFileSize(source, false, &lastSize) != 0) return kCopySourceGone;
    std::FILE* input = platform::OpenFileStream(source, "rb");
    if (input == nullptr) return kCopyCannotOpen;
    std::uint64_t streamSize = 0;
    std::uint32_t markerType = 0;
    if (!StreamSize(input, &streamSize) || !TrailerMarker(input, lastSize, &markerType)) {
        std::fclose(input);
        return kCopyCannotOpen;
    }

    const bool transform = markerType != 0 || mode != 0;
    // A plain copy that cannot write its destination fails as when the
    // destination cannot be opened at all; a transforming copy fails as a transform.
    const std::int32_t failure = transform ? kCopyTransformFailed : kCopyCannotOpen;
    std::FILE* output = platform::OpenCopyDestination(destination);
    if (output == nullptr) {
        std::fclose(input);
        return failure;
    }
    // The source's size as the system gave it: a copy that writes any other
    // number of bytes (a read or write that failed, a source that changed
    // while it was read) is no copy of it.
    bool whole = streamSize == lastSize;
    if (markerType != 0) {
        const std::uint64_t count = streamSize > kMarkerLength ? streamSize - kMarkerLength : 0;
        whole = whole && TransformBody(input, output, count, markerType) == kCopyDone;
    } else if (mode != 0) {
        whole = whole && TransformBody(input, output, streamSize, mode) == kCopyDone && WriteMarker(output, mode);
    } else {
        whole = whole && CopyBlocks(input, output) == streamSize;
    }
    if (CloseStreams(input, output) && whole) return kCopyDone;
    EmptyDestination(destination);
    return failure;
}

bool MarkedFileCopier::ReadTrailerMarker(std::FILE* input, std::uint64_t fileSize, std::uint32_t* type) {
    *type = 0;
    if (fileSize < kMarkerLength) return true;
    unsigned char trailer[kMarkerLength];
    if (!SeekTo(input, fileSize - kMarkerLength) ||
        platform::ReadStream(input, trailer, kMarkerLength) != kMarkerLength) {
        return false;
    }
    *type = MarkerKind(trailer);
    return true;
}

std::uint32_t MarkedFileCopier::MarkerKind(const unsigned char* tenBytes) {
    if (std::memcmp(tenBytes, kMarkerType1, kMarkerLength) == 0) return 1;
    if (std::memcmp(tenBytes, kMarkerType2, kMarkerLength) == 0) return 2;
    return 0;
}

std::int32_t MarkedFileCopier::TransformBody(std::FILE* input, std::FILE* output, std::uint64_t count,
                                             std::uint32_t type) {
    if (input == nullptr || output == nullptr) return kCopyCannotOpen;
    if (count == 0) return kCopyNothingToTransform;
    if (type != 1 && type != 2) return kCopyTransformFailed;
    std::clearerr(input);
    std::clearerr(output);
    if (!SeekTo(input, 0)) return kCopyCannotOpen;
    if (!SeekTo(output, 0)) return kCopyTransformFailed;

    unsigned char* block = StreamBlock();
    for (std::uint64_t remaining = count; remaining > 0;) {
        const std::size_t wanted = remaining < kBlockSize ? static_cast<std::size_t>(remaining) : kBlockSize;
        // An input that ends early, or a read that fails, leaves no whole body.
        if (platform::ReadStream(input, block, wanted) != wanted) return kCopyCannotOpen;
        TransformBytes(type, block, wanted);
        if (platform::WriteStream(output, block, wanted) != wanted) return kCopyTransformFailed;
        remaining -= wanted;
    }
    return kCopyDone;
}

bool MarkedFileCopier::WriteMarker(std::FILE* output, std::uint32_t type) {
    if (type != 1 && type != 2) return false;
    return platform::WriteStream(output, type == 1 ? kMarkerType1 : kMarkerType2, kMarkerLength) == kMarkerLength;
}
