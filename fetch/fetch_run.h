// The state of one run and the two page fetches it is made of: a search and a spot.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/page_lines.h"
#include "fetch/csv_file.h"
#include "fetch/engine_settings.h"
#include "fetch/job_observer.h"
#include "fetch/page_failure.h"

namespace kestrova {

class FetchRun {
  public:
    // The run writes its rows to `csv` and reports to `observer`; both outlive it.
    FetchRun(const EngineSettings& settings, JobObserver& observer, CsvFile& csv);

    // Searches with `query` (empty: the whole site) and writes one row per spot link found, up
    // to the page's hit count.
    void FetchSearch(std::string_view query);
    // Fetches one spot page and writes its row, whatever the page held; a page that could not
    // be fetched gives a row with only the code and the URL. A stop during the download leaves
    // the spot without a row.
    void FetchSpot(std::string_view spotPath);

    // The status line: prefix, " 取得中 ", done, "/", hits, "件" (CP932).
    std::string StatusText() const;

    // Shown before the counts in the status line (CP932).
    std::string StatusPrefix;
    // The run's progress range.
    std::int32_t TotalSteps = 0;
    // Of the current search: hits the page reported, spots handed to FetchSpot so far.
    std::int32_t HitCount = 0;
    std::int32_t DoneCount = 0;

    std::int32_t RowsWritten() const { return rowsWritten_; }
    const std::vector<PageFailure>& Failures() const { return failures_; }

  private:
    enum class Load { Loaded, Failed, Stopped };
    // Downloads `url` into the temp file (with retries) and reads it into `page`. A page that
    // could not be fetched is recorded and reported, and leaves `page` empty.
    Load LoadPage(const std::string& url, PageKind kind, PageLines& page);
    void ShowCount();
    bool StopRequested() { return observer_.StopRequested(); }

    const EngineSettings& settings_;
    JobObserver& observer_;
    CsvFile& csv_;
    std::int32_t rowsWritten_ = 0;
    std::vector<PageFailure> failures_;
};

}  // namespace kestrova
