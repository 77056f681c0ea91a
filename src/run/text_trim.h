// Trimming of option values and omit lists.
#pragma once

#include <string>

/// Tabs, line feeds and double quotes become blanks (a carriage return stays),
/// then leading and trailing blanks are dropped. An all-blank text gives "".
std::string TrimText(std::string text);
