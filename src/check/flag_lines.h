// The checks of flag lines and of the rule table they build: their keywords,
// agent commands and omit lists, the flag lines no evaluated step follows,
// and the rules a restart loses. The table is simulated on the inspection's
// copy as the walk passes each flag line and each evaluated step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "argfile/step.h"
#include "check/inspection_output.h"
#include "check/inspection.h"

/// Checks the flag record whose prepared command begins at `commandAt`: its
/// flag word and, unless the record belongs to the other mode, its flag text,
/// which then changes the simulated rule table.
void CheckFlagLine(Inspection& inspection, const PreparedCommand& prepared, std::size_t commandAt);

/// The step at `position` is evaluated, returning `code` (none where it is not
/// known): the omit items waiting for it are settled, the flag lines above
/// have their step, and a restart it may cause is followed. Fills the restart
/// fields of `entry` where the plan is wanted.
void EvaluateStep(Inspection& inspection, std::size_t position, std::optional<std::int32_t> code, PlanEntry* entry);

/// The section ends at `end`: what still waits for an evaluated step is
/// settled without one.
void SettleRulesAtSectionEnd(Inspection& inspection, std::size_t end);
