// The marked-file copier: copies one file, removing the scrambling of a marked
// file (a body of transformed bytes followed by a ten-byte marker) or, on
// request, applying it to a plain file.
#pragma once

#include <cstdint>
#include <cstdio>

/// Length of the marker that ends a scrambled file.
constexpr std::size_t kMarkerLength = 10;
/// The marker of scramble type 1: the characters "#VRIM_LIC#".
inline constexpr unsigned char kMarkerType1[kMarkerLength] = {'#', 'V', 'R', 'I', 'M', '_', 'L', 'I', 'C', '#'};
/// The marker of scramble type 2.
inline constexpr unsigned char kMarkerType2[kMarkerLength] = {0x03, 0x05, 0x40, 0x08, 0x46,
                                                              0x7B, 0x32, 0x7D, 0x15, 0x04};

/// The byte transform of scramble type 1 (a fixed XOR) or 2 (the nibbles
/// swapped, then a fixed XOR that is symmetric in its nibbles). Each is a
/// bijection and its own inverse, so it serves for scrambling and unscrambling.
/// `type` must be 1 or 2.
constexpr unsigned char TransformByte(std::uint32_t type, unsigned char byte) {
    if (type == 1) return static_cast<unsigned char>(byte ^ 0xA5);
    return static_cast<unsigned char>(((byte << 4) | (byte >> 4)) ^ 0x99);
}

/// What the copier gives back; the numbers are the ones the run log shows.
enum CopyResult : std::int32_t {
    kCopyDone = 0,
    /// The source is missing or unreadable, the destination cannot be made or
    /// opened, or a plain copy cannot read or write it whole; a stream is not
    /// open, or the input of a body ends early.
    kCopyCannotOpen = 5,
    /// There is nothing to transform.
    kCopyNothingToTransform = 6,
    /// A mode or type the copier does not know, or a transforming copy that
    /// cannot read its source or write its destination whole.
    kCopyTransformFailed = 10,
    kCopyNoSource = 15,
    kCopyNoDestination = 16,
    /// The source cannot be probed again for the copy itself.
    kCopySourceGone = -2,
};

class MarkedFileCopier {
public:
    /// Copies `source` to `destination`. Mode 0 unscrambles a marked source and
    /// copies any other byte for byte; mode 1 or 2 scrambles an unmarked source
    /// with that type and appends its marker (a marked source is unscrambled).
    /// kCopyDone only when the destination holds as many bytes as the source
    /// gives (less the marker, or plus it). kCopyCannotOpen when the source is
    /// missing or unreadable, the destination neither readable nor creatable,
    /// or the plain copy cannot read or write it whole; kCopyTransformFailed
    /// for a mode above 2, or a transforming copy that cannot read or write
    /// whole or has nothing to transform; kCopyNoSource, kCopyNoDestination for
    /// a null name; kCopySourceGone when the source cannot be probed again for
    /// the copy itself. A copy that fails once it has opened the destination
    /// leaves it empty, never with part of the content.
    std::int32_t Copy(const char* source, const char* destination, std::uint32_t mode);
    /// The copy proper, once `Copy` has accepted its arguments. kCopyDone,
    /// kCopyCannotOpen, kCopyTransformFailed or kCopySourceGone as for `Copy`.
    std::int32_t CopyStreams(const char* source, const char* destination, std::uint32_t mode);

    /// 1 or 2 when the ten bytes are that type's marker, otherwise 0.
    static std::uint32_t MarkerKind(const unsigned char* tenBytes);
    /// Reads the marker type of the last ten bytes of the file of `fileSize`
    /// bytes open as `input` into `*type`: 1 or 2, 0 for none or a file shorter
    /// than a marker. False (with 0) when the stream cannot be read there; the
    /// stream is left where the reading ended.
    static bool ReadTrailerMarker(std::FILE* input, std::uint64_t fileSize, std::uint32_t* type);
    /// Writes `count` bytes to `output` from offset 0: each the type's transform
    /// of the input byte at the same offset. kCopyDone; kCopyCannotOpen when a
    /// stream is not open or the input gives fewer than `count` bytes (it ended
    /// early or a read failed: nothing is invented for them);
    /// kCopyNothingToTransform when `count` is 0; kCopyTransformFailed for a
    /// type not 1 or 2, or a write that failed.
    static std::int32_t TransformBody(std::FILE* input, std::FILE* output, std::uint64_t count, std::uint32_t type);
    /// Writes the marker of type 1 or 2 at the output's position; nothing for
    /// any other type. True when the whole marker was written.
    static bool WriteMarker(std::FILE* output, std::uint32_t type);

    /// Size in bytes of the file last probed through the operating system.
    std::uint64_t lastSize = 0;
};
