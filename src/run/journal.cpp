/*
 * Compares the run's mapped argument file with the file on disk and writes its changes out.
 */
#include "run/journal.h"

#include "run/codes.h"
#include "run/run_log.h"

void FlushJournal(const RunState& run) {
    if (run.journal != nullptr) platform::FlushArgumentFileView(run.journal);
}

void EnsureJournalKeepsItsSize(const RunState& run) {
    if (run.journal == nullptr) return;
    std::uint64_t size = 0;
    // A size that cannot be read ends the run with the same exit code as a changed one.
    const int error = platform::ArgumentFileSizeNow(run.journal, &size);
    if (error != 0) {
        LogFailure(run, "ERROR %d reading the size of the argument file\n", error);
        throw RunEndsWithCode{ErrArgFile};
    }
    // Growth counts as a change too, not only shrinking.
    if (size != run.journal->size) {
        LogFailure(run, "ERROR : argument file changed its size from %llu to %llu bytes, the run ends\n",
                   static_cast<unsigned long long>(run.journal->size), static_cast<unsigned long long>(size));
        throw RunEndsWithCode{ErrArgFile};
    }
}
