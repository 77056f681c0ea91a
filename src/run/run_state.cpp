#include "run/run_state.h"

void FlushJournal(const RunState& run) {
    if (run.journal != nullptr) platform::FlushArgumentFileView(run.journal);
}
