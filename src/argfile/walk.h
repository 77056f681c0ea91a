// The walk over the pending records of the command section.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "argfile/section.h"
#include "run/run_state.h"
#include "run/text_view.h"

/// Hands every pending record behind the line feed at or behind `from` (the
/// section header's line, or the line before a record to go on with) up to
/// the end marker at `sectionEnd` to the command step, in file order, until a
/// step gives a non-zero verdict. It stops before a pending record for which
/// `stopBefore` gives true, with `*stoppedAt` its start, so that a caller can
/// look at the run between records and walk on; otherwise `*stoppedAt` is
/// empty. True with `*lastVerdict` set (0 when nothing ran); false after
/// logging "ERROR : corrupted arg file" when a pending record has no line end.
bool WalkCommandSection(RunState& run, const TextView& text, std::size_t from, std::size_t sectionEnd,
                        const std::function<bool(const SectionLine&)>& stopBefore, std::uint32_t* lastVerdict,
                        std::optional<std::size_t>* stoppedAt);
