// Texts in the JSON documents the tools write.
#pragma once

#include <string>

/// `text` as a JSON string, quotes included: control bytes and bytes above
/// 0x7E as \u00XX, so that any bytes give valid JSON.
std::string JsonString(const std::string& text);
