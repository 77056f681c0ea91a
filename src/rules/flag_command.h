// Flag commands: agent commands, or rule keywords that fill the rule table.
#pragma once

#include <cstdint>
#include <string>

#include "run/run_state.h"

/// Applies the text behind "flag ": an agent command's result, otherwise 0.
std::int32_t ApplyFlagCommand(RunState& run, const std::string& flagText);
