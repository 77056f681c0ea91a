#include "run/json_text.h"

namespace {

// How many bytes of a text are escaped at a time when it is written.
constexpr std::size_t kPieceSize = 65536;

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool StandsAsIs(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 && byte <= 0x7E && c != '"' && c != '\\';
}

// The bytes as they stand between the quotes of a JSON string.
std::string Escaped(const char* data, std::size_t size) {
    std::string out;
    for (std::size_t i = 0; i < size; ++i) {
        // Bytes that stand as they are go on in one piece.
        const std::size_t start = i;
        while (i < size && StandsAsIs(data[i])) ++i;
        out.append(data + start, i - start);
        if (i == size) break;
        const char c = data[i];
        if (c == '"') {
            out += "\\\"";
        } else if (c == '\\') {
            out += "\\\\";
        } else {
            const auto byte = static_cast<unsigned char>(c);
            const char escaped[] = {'\\', 'u', '0', '0', kHexDigits[byte >> 4], kHexDigits[byte & 0xF]};
            out.append(escaped, sizeof escaped);
        }
    }
    return out;
}

}  // namespace

std::string JsonString(const std::string& text) { return "\"" + Escaped(text.data(), text.size()) + "\""; }

void WriteJsonStringPiece(std::FILE* out, const char* data, std::size_t size) {
    for (std::size_t done = 0; done < size; done += kPieceSize) {
        const std::string piece = Escaped(data + done, size - done < kPieceSize ? size - done : kPieceSize);
        std::fwrite(piece.data(), 1, piece.size(), out);
    }
}

void WriteJsonString(std::FILE* out, const char* data, std::size_t size) {
    std::fputc('"', out);
    WriteJsonStringPiece(out, data, size);
    std::fputc('"', out);
}
