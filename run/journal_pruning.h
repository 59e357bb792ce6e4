// Journals nobody will resume any more go at the start of every run: those whose output file is
// no longer on disk (moved, deleted, or never made because nothing could be fetched) and those
// older than kJournalLifetime. Without this, every run that ended with failed pages would leave
// one more file in the state folder, month after month.
#pragma once

#include <chrono>
#include <filesystem>

namespace kestrova {

inline constexpr std::chrono::hours kJournalLifetime{24 * 90};

// Removes the stale journals in `folder`, never the one for `keepOutput` (the run's own) nor one
// another run holds now; returns how many went. Reading or removing problems leave a journal
// where it is.
int PruneJournals(
    const std::filesystem::path& folder, const std::filesystem::path& keepOutput,
    std::filesystem::file_time_type now = std::filesystem::file_time_type::clock::now());

}  // namespace kestrova
