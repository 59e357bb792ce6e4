// The earlier harvest a run compares its rows with: the one its output file held when the run
// began. A run with a journal keeps a copy of it beside the journal (never beside the user's
// file), so that a resumed run compares with the same harvest even though the file now holds
// the interrupted run's rows.
#pragma once

#include <filesystem>
#include <memory>

#include "output/change_report.h"
#include "run/engine_settings.h"

namespace kestrova {

// The copy's place for the run on `outputPath`.
std::filesystem::path EarlierHarvestCopyFor(const std::filesystem::path& journalFolder,
                                            const std::filesystem::path& outputPath);

// The comparison for the run `settings` describe; nothing when the run makes no report (a
// stream, --no-compare, a first harvest: no earlier file, or one that is not a harvest). A run
// on a file whose journal tells of an earlier run that did not end well (`runBefore`: stopped,
// failed, or with pages to fetch again) compares with the harvest that run found, which the
// journal's copy holds (none: that run was a first harvest), since the file now holds that run's
// rows; a resume always does. Any other run with a journal copies the file's harvest first.
// Raises RunFailure (OutputNotWritten) when the comparison cannot start.
std::unique_ptr<ChangeComparison> EarlierHarvestComparison(const EngineSettings& settings,
                                                           bool runBefore);

// Removes the copy: the run left nothing to resume.
void ForgetEarlierHarvest(const EngineSettings& settings);

}  // namespace kestrova
