#include "staging/marked_file_copier.h"

#include <cstring>

#include "platform/platform.h"

namespace {

// Files are streamed through one block of this size, so memory use does not
// depend on the file size. The program runs on one thread and no copy nests in
// another, so the block is shared.
constexpr std::size_t kBlockSize = 1024 * 1024;
// The byte that stands before the first byte of a transformed body.
constexpr unsigned char kBlank = 32;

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

std::uint64_t StreamSize(std::FILE* stream) {
    if (platform::SeekStream(stream, 0, SEEK_END) != 0) return 0;
    const std::int64_t size = platform::TellStream(stream);
    return size > 0 ? static_cast<std::uint64_t>(size) : 0;
}

// The marker type of the file's last ten bytes, 0 for none, an unreadable
// trailer or a file shorter than a marker; leaves the stream at offset 0 with
// its error state cleared.
std::uint32_t TrailerMarker(std::FILE* input, std::uint64_t fileSize) {
    std::uint32_t type = 0;
    MarkedFileCopier::ReadTrailerMarker(input, fileSize, &type);
    std::clearerr(input);
    SeekTo(input, 0);
    return type;
}

void CopyBlocks(std::FILE* input, std::FILE* output) {
    unsigned char* block = StreamBlock();
    std::size_t got;
    while ((got = std::fread(block, 1, kBlockSize, input)) > 0) {
        if (std::fwrite(block, 1, got, output) != got) return;
    }
}

// Closes both streams. True when everything written to `output` reached it.
bool CloseStreams(std::FILE* input, std::FILE* output) {
    std::fclose(input);
    const bool written = std::fflush(output) == 0 && std::ferror(output) == 0;
    return std::fclose(output) == 0 && written;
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
    const std::uint64_t streamSize = StreamSize(input);
    const std::uint32_t markerType = TrailerMarker(input, lastSize);

    const bool transform = markerType != 0 || mode != 0;
    // A plain copy that cannot write its destination fails as when the
    // destination cannot be opened at all; a transforming copy fails as a transform.
    const std::int32_t failure = transform ? kCopyTransformFailed : kCopyCannotOpen;
    std::FILE* output = platform::OpenCopyDestination(destination);
    if (output == nullptr) {
        std::fclose(input);
        return failure;
    }
    std::int32_t result = kCopyDone;
    if (markerType != 0) {
        const std::uint64_t count = streamSize > kMarkerLength ? streamSize - kMarkerLength : 0;
        if (TransformBody(input, output, count, markerType, 0) != kCopyDone) result = failure;
    } else if (mode != 0) {
        if (TransformBody(input, output, streamSize, mode, 1) != kCopyDone) result = failure;
        else WriteMarker(output, mode);
    } else {
        CopyBlocks(input, output);
    }
    if (!CloseStreams(input, output) && result == kCopyDone) result = failure;
    return result;
}

bool MarkedFileCopier::ReadTrailerMarker(std::FILE* input, std::uint64_t fileSize, std::uint32_t* type) {
    *type = 0;
    if (fileSize < kMarkerLength) return true;
    unsigned char trailer[kMarkerLength];
    if (!SeekTo(input, fileSize - kMarkerLength) || std::fread(trailer, 1, kMarkerLength, input) != kMarkerLength) {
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
                                             std::uint32_t type, std::uint32_t append) {
    if (input == nullptr || output == nullptr) return kCopyCannotOpen;
    if (count == 0) return kCopyNothingToTransform;
    if ((type != 1 && type != 2) || append > 1) return kCopyTransformFailed;
    std::clearerr(input);
    std::clearerr(output);
    SeekTo(input, 0);
    SeekTo(output, 0);

    unsigned char* block = StreamBlock();
    unsigned char current = kBlank;
    bool inputEnded = false;
    for (std::uint64_t remaining = count; remaining > 0;) {
        const std::size_t wanted = remaining < kBlockSize ? static_cast<std::size_t>(remaining) : kBlockSize;
        const std::size_t got = inputEnded ? 0 : std::fread(block, 1, wanted, input);
        inputEnded = got < wanted;
        TransformBytes(type, block, got);
        if (got > 0) current = block[got - 1];
        // The input ended inside the run: the byte written last is transformed
        // again for each missing byte, so the output still has `count` bytes.
        for (std::size_t i = got; i < wanted; ++i) {
            current = TransformByte(type, current);
            block[i] = current;
        }
        if (std::fwrite(block, 1, wanted, output) != wanted) break;
        remaining -= wanted;
    }
    return kCopyDone;
}

void MarkedFileCopier::WriteMarker(std::FILE* output, std::uint32_t type) {
    if (type == 1) std::fwrite(kMarkerType1, 1, kMarkerLength, output);
    if (type == 2) std::fwrite(kMarkerType2, 1, kMarkerLength, output);
}
