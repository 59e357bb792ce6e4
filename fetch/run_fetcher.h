// The state of one run and the two page fetches it is made of: a search and a spot.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/page_lines.h"
#include "fetch/engine_settings.h"
#include "fetch/page_failure.h"
#include "fetch/run_observer.h"
#include "fetch/run_output.h"

namespace kestrova {

// Raised when a downloaded page cannot be stored in the page file (a full disk): every page
// after it would give wrong or missing rows.
class PageStoreError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class RunFetcher {
  public:
    // The run writes its rows to `output` and reports to `observer`; both outlive it.
    RunFetcher(const EngineSettings& settings, RunObserver& observer, RunOutput& output);

    // Tells the search's start, searches with `query` (empty: the whole site) and writes one
    // row per spot link found, up to the page's hit count.
    void FetchSearch(const SearchStart& search, std::string_view query);

    bool StopRequested() { return observer_.StopRequested(); }
    std::int32_t RowsWritten() const { return rowsWritten_; }
    const std::vector<PageFailure>& Failures() const { return failures_; }

  private:
    enum class Load { Loaded, Failed, Stopped };
    // Downloads `url` into the temp file (with retries) and reads it into `page`. A page that
    // could not be fetched is recorded and reported, and leaves `page` empty.
    Load LoadPage(const std::string& url, PageKind kind, PageLines& page);
    // Fetches one spot page and writes its row, whatever the page held; a page that could not
    // be fetched gives a row with only the code and the URL. A stop during the download, or
    // during the parse of a giant page, leaves the spot without a row.
    void FetchSpot(std::string_view spotPath);

    const EngineSettings& settings_;
    RunObserver& observer_;
    RunOutput& output_;
    std::int32_t rowsWritten_ = 0;
    std::vector<PageFailure> failures_;
};

}  // namespace kestrova
