// How the fetch engine tells its front end (the window's worker, or the terminal) what a run is
// doing: plain facts, texts in UTF-8. Each front end writes its own words for them. A stop
// request goes the other way, through the run's RunStop.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "run/outage.h"
#include "run/page_failure.h"
#include "run/run_pace.h"
#include "run/short_page.h"

namespace kestrova {

// A search the run is about to make.
struct SearchStart {
    std::int32_t number = 1;  // its place among the run's searches, from 1
    std::int32_t total = 1;   // the run's searches in all
    // Names as the selection lists show them, codes as the site's query has them ("13", "01");
    // all four empty for the one search over the whole site.
    std::string prefectureName;
    std::string prefectureCode;
    std::string categoryName;
    std::string categoryCode;

    bool WholeSite() const { return prefectureCode.empty() && categoryCode.empty(); }
};

// A wait a busy site asked for (Retry-After on a 429 or 503 answer) before a page is asked again;
// told when it is longer than the retry's own wait (1 s, then 2 s).
struct BusyWait {
    std::string reason;                 // the answer: "HTTP 503"
    std::chrono::milliseconds wait{0};  // up to the bound of two minutes
    std::chrono::system_clock::time_point nextTry;
};

// The site has sent no byte of an answer for a while (10 s): told for each request that stays
// silent, with the time since which the site has not answered (the first silent request's).
struct SilentSite {
    std::chrono::system_clock::time_point since;
};

class RunObserver {
  public:
    virtual ~RunObserver() = default;
    // A search begins: its page is fetched next (or, when the run was finding out whether the
    // site is away, has just answered).
    virtual void SearchStarted(const SearchStart& search) = 0;
    // The hit count the search's page states; 0 when it states none or could not be fetched.
    // Spots follow only for a count above 0.
    virtual void HitsCounted(std::int32_t hits) = 0;
    // One more spot of the current search is done (its row written); `done` counts them.
    virtual void SpotDone(std::int32_t done) = 0;
    // A page could not be fetched; told as it happens.
    virtual void PageFailed(const PageFailure& failure) = 0;
    // How far the run has come: after each count (HitsCounted), each spot (SpotDone) and as an
    // outage wait begins.
    virtual void ProgressMeasured(const RunProgress& progress) = 0;
    // A page arrived with less than it should hold: a results page with fewer links than its
    // count (told after its progress), a spot page that is not an entry page (before SpotDone).
    virtual void PageShort(const ShortPage& page) = 0;
    // The site cannot be reached: the run waits before it tries the same page again.
    virtual void OutageWaitStarted(const OutageWait& wait) = 0;
    // The site answers again after an outage that lasted this long; the run carries on.
    virtual void SiteAnswered(std::chrono::milliseconds outageLasted) = 0;
    // A busy site asked for a wait before the page is asked again.
    virtual void BusyWaitStarted(const BusyWait& wait) = 0;
    // A request has had no answer for a while; the run still waits for it (until its bound).
    virtual void SiteSilent(const SilentSite& silent) = 0;
    // The rows are written and the workbook is being saved whole, which takes seconds for
    // thousands of rows; a stop now comes after the save, which keeps them.
    virtual void WorkbookSaving() = 0;
};

}  // namespace kestrova
