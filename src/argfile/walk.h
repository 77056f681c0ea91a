// The walk over the pending records of the command section.
#pragma once

#include <cstddef>
#include <cstdint>

#include "run/run_state.h"
#include "run/text_view.h"

/// Hands every pending record between the section header at `sectionStart` and
/// the end marker at `sectionEnd` to the command step, in file order, until a
/// step gives a non-zero verdict. True with `*lastVerdict` set (0 when nothing
/// ran); false after logging "ERROR : corrupted arg file" when a pending record
/// has no line end.
bool WalkCommandSection(RunState& run, const TextView& text, std::size_t sectionStart, std::size_t sectionEnd,
                        std::uint32_t* lastVerdict);
