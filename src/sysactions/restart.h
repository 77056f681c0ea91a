// Immediate restart of the machine.
#pragma once

#include <cstdint>

/// Enables the shutdown privilege, starts the restart and disables the
/// privilege again. 0, or the error code of the step that failed.
std::int32_t RestartSystem();
