// How the engine tells its front end (the window's worker, or the terminal) what a run is doing:
// one snapshot of the run, told again after each fact, and the pages that failed or held less
// than they should, told as they happen. Texts are UTF-8; each front end writes its own words
// for them. A stop request goes the other way, through the run's RunStop.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "run/outage.h"
#include "run/page_failure.h"
#include "run/run_pace.h"
#include "run/short_page.h"

namespace kestrova {

// A search of the run.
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

// A wait before the same page is asked again: the site is away (an outage), or a busy site asked
// for it (Retry-After on a 429 or 503 answer, told when longer than the retry's own 1 s or 2 s).
struct RunWait {
    enum class Kind { Outage, Busy };
    Kind kind = Kind::Outage;
    std::string reason{};                             // the last answer: "connection refused"
    std::int32_t number = 1;                          // an outage's waits, from 1
    std::chrono::milliseconds wait{0};                // how long the run waits now
    std::chrono::milliseconds lasted{0};              // an outage so far
    std::chrono::system_clock::time_point nextTry{};  // when the page is asked again
};

// What the run is doing.
struct RunSnapshot {
    SearchStart search;           // the search being made
    bool counted = false;         // its results page has been read (or has failed)
    std::int32_t hits = 0;        // the hit count it states; 0 when none, or it failed
    std::int32_t spotsDone = 0;   // its spots done (their rows written)
    RunProgress progress;         // how far the whole run has come, and the time left
    std::optional<RunWait> wait;  // the current wait; nothing while the run fetches
    // Once the site answers again after an outage (SiteAnswered): how long it lasted.
    std::chrono::milliseconds outageLasted{0};
    // A request has had no byte of an answer for a while (10 s): since when the site has not
    // answered (the first silent request's time, until an answer). Nothing while it answers.
    std::optional<std::chrono::system_clock::time_point> silentSince;
    // The rows are written and the workbook is being saved whole, which takes seconds for
    // thousands of rows; a stop now comes after the save, which keeps them.
    bool savingWorkbook = false;
};

// The fact after which the snapshot is told.
enum class RunFact {
    SearchStarted,   // a search begins: its page is fetched next (or, when the run was finding
                     // out whether the site is away, has just answered)
    HitsCounted,     // its hit count is read, and the progress measured; spots follow only for a
                     // count above 0
    SpotDone,        // one more spot of the search is done, and the progress measured
    OutageWait,      // the site cannot be reached: the run waits (the progress measured) before
                     // it tries the same page again
    SiteAnswered,    // the site answers again after an outage; the run carries on
    BusyWait,        // a busy site asked for a wait before the page is asked again
    SiteSilent,      // a request has had no answer for a while; the run still waits for it
                     // (until its bound)
    WorkbookSaving,  // the workbook's save begins
};

class RunObserver {
  public:
    virtual ~RunObserver() = default;
    virtual void Progressed(RunFact fact, const RunSnapshot& run) = 0;
    // A page could not be fetched; told as it happens.
    virtual void PageFailed(const PageFailure& failure) = 0;
    // A page arrived with less than it should hold: a results page with fewer links than its
    // count (told after its count), a spot page that is not an entry page (before its SpotDone).
    virtual void PageShort(const ShortPage& page) = 0;
};

}  // namespace kestrova
