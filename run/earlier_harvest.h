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
// stream, --no-compare, a first harvest: no earlier file, or one that is not a harvest). A fresh
// run with a journal copies the harvest first; a resumed run reads that copy. Raises
// OutputWriteError when the comparison cannot start.
std::unique_ptr<ChangeComparison> EarlierHarvestComparison(const EngineSettings& settings);

// Removes the copy: the run left nothing to resume.
void ForgetEarlierHarvest(const EngineSettings& settings);

}  // namespace kestrova
