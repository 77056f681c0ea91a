// Texts in the JSON documents the tools write.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

/// `text` as a JSON string, quotes included: control bytes and bytes above
/// 0x7E as \u00XX, so that any bytes give valid JSON.
std::string JsonString(const std::string& text);
/// Writes `size` bytes of `data` to `out` as JsonString gives them, piece by
/// piece, so that a long text is never held a second time.
void WriteJsonString(std::FILE* out, const char* data, std::size_t size);
/// Writes `size` bytes of `data` to `out` as they stand between the quotes of
/// JsonString, so that a text can be written as it comes, piece by piece.
void WriteJsonStringPiece(std::FILE* out, const char* data, std::size_t size);
