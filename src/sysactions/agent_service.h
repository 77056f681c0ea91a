// Control of the flash agent service "Tessavane".
#pragma once

#include <cstdint>
#include <string>

#include "run/run_state.h"

/// Starts (`start`) or stops the agent service. 0 or the Win32 error code;
/// 55 for any failure in the autonomic style.
std::int32_t ControlAgentService(const RunState& run, bool start);
/// Copies `fileName` over the service's configured program file. 0, 2 when the
/// file does not exist, or the Win32 error code; 55 for any failure in the
/// autonomic style.
std::int32_t CopyAgentBinary(const RunState& run, const std::string& fileName);
