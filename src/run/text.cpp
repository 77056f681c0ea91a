#include "run/text.h"

std::string TrimText(std::string text) {
    for (char& c : text) {
        if (c == '\t' || c == '\n' || c == '"') c = ' ';
    }
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    const std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}
