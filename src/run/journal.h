// The journal: the mapped argument file whose status marks record the walk.
#pragma once

#include "run/run_state.h"

/// Writes the journal's changes through to the disk, so that a started mark
/// survives a power cut or a restart. Called before a command or agent
/// operation runs and before a restart is started; no-op without a journal.
void FlushJournal(const RunState& run);
/// Ends the run (throws RunEndsWithCode{ErrArgFile} after a log line) when the
/// journal's file no longer has the size it was mapped with: a command changed
/// it, and the view must not be touched past the file's end. No-op without a
/// journal.
void EnsureJournalKeepsItsSize(const RunState& run);
