// A whole run: the CSV header, one search per selected prefecture and category (or one for
// everything), one row per spot.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fetch/engine_settings.h"
#include "fetch/job_observer.h"
#include "fetch/page_failure.h"
#include "fetch/selection.h"

namespace kestrova {

enum class JobOutcome {
    RowsWritten,        // rows written, no page failed
    RowsWithFailures,   // rows written, and some pages could not be fetched
    NothingFound,       // no row and no failure: the site has nothing for the selection
    SiteUnreachable,    // no row, and at least one page could not be fetched
    OutputNotWritable,  // the CSV could not be opened, or another run is writing it: nothing
                        // was fetched
    Stopped,            // a stop request ended the run; the rows so far are kept
    Failed,             // an error ended the run early; JobResult::error says what
};

struct JobResult {
    JobOutcome outcome = JobOutcome::NothingFound;
    std::int32_t rowsWritten = 0;
    std::vector<PageFailure> failures;
    std::string error;  // what ended the run early (the closing steps still ran); for
                        // OutputNotWritable, why the file cannot be written

    std::int32_t FailedSearches() const;
    std::int32_t FailedSpots() const;
};

// Never throws: the CSV file is closed and the temp file removed whatever happens. When several
// outcomes apply: OutputNotWritable, then Failed, then Stopped, then the rest.
JobResult RunJob(const EngineSettings& settings, const Selection& selection, JobObserver& observer);

}  // namespace kestrova
