// The command line's words exactly as the program was handed them, for the
// layers whose words need no conversion.
#pragma once

#include <cerrno>
#include <new>

#include "platform/platform.h"

namespace platform {

/// Copies argv's words into `line`, each exact. 0, or ENOMEM.
inline int WordsAsGiven(int argc, char** argv, CommandLineWords* line) {
    try {
        line->words.assign(argv, argv + argc);
        line->exact.assign(static_cast<std::size_t>(argc), true);
        return 0;
    } catch (const std::bad_alloc&) {
        return ENOMEM;
    }
}

}  // namespace platform
