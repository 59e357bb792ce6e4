#include "run/journal_pruning.h"

#include <optional>
#include <string>
#include <system_error>

#include "common/path_text.h"
#include "output/locked_file.h"
#include "run/run_journal.h"

namespace kestrova {

namespace {

bool IsJournalName(const std::filesystem::path& file) {
    const std::string name = PathText(file.filename());
    return name.starts_with("run-") && name.ends_with(".journal");
}

// Whether a run holds the journal now: its lock cannot be taken.
bool HeldByARun(const std::filesystem::path& journal) {
    const Result<LockedFile> file = LockedFile::Open(journal);
    return !file && file.Error().kind == RunError::OutputBusy;
}

bool IsStale(const std::filesystem::path& journal, std::filesystem::file_time_type now) {
    std::error_code error;
    const std::filesystem::file_time_type written =
        std::filesystem::last_write_time(journal, error);
    if (!error && now - written > kJournalLifetime)
        return true;
    const std::optional<std::string> output = JournalOutputPath(journal);
    if (!output)
        return false;  // unreadable for now: only its age removes it
    const bool there = std::filesystem::exists(PathFromText(*output), error);
    return !there && !error;
}

}  // namespace

int PruneJournals(const std::filesystem::path& folder, const std::filesystem::path& keepOutput,
                  std::filesystem::file_time_type now) {
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    if (error)
        return 0;
    const std::filesystem::path kept = JournalPathFor(folder, keepOutput);
    int removed = 0;
    for (const std::filesystem::directory_entry& entry : entries) {
        const std::filesystem::path& journal = entry.path();
        // A link or anything else that is not a plain file is never followed nor removed here.
        if (!std::filesystem::is_regular_file(entry.symlink_status(error)) ||
            !IsJournalName(journal) || journal == kept)
            continue;
        if (IsStale(journal, now) && !HeldByARun(journal) &&
            std::filesystem::remove(journal, error)) {
            ++removed;
            // The copy of the earlier harvest the journal's run compared with goes with it.
            std::filesystem::path earlier = journal;
            std::filesystem::remove(earlier.replace_extension(".earlier"), error);
        }
    }
    return removed;
}

}  // namespace kestrova
