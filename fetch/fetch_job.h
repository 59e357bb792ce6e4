// A whole run: the CSV header, one search per selected prefecture and category (or one for
// everything), one row per spot.
#pragma once

#include <cstdint>
#include <string>

#include "fetch/engine_settings.h"
#include "fetch/job_observer.h"
#include "fetch/selection.h"

namespace kestrova {

enum class JobOutcome {
    RowsWritten = 0,
    NothingFound = 1,
    SiteUnreachable = 9,     // no row written and at least one download failed
    OutputNotWritable = 10,  // the CSV file could not be opened: nothing was fetched
};

struct JobResult {
    JobOutcome outcome = JobOutcome::NothingFound;
    std::int32_t rowsWritten = 0;
    std::int32_t failedDownloads = 0;
    std::string error;  // an error that ended the job early (the closing steps still ran)
};

// Never throws: the CSV file is closed and the temp file removed whatever happens.
JobResult RunJob(const EngineSettings& settings, const Selection& selection, JobObserver& observer);

}  // namespace kestrova
