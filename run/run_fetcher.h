// The walk of one run over its searches and their spots: each page fetched in turn, its row
// written and its facts told. A page that fails because the site cannot be reached is held back,
// untold, while the next pages show whether the site still answers: when one does, the held
// pages are failures of their own and are told and written in their place; when several in a
// row do not, the site is away (an outage): the run waits and goes back to the first held page.
// So no spot becomes a failed row because of an outage, and the rows keep their order.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/page_lines.h"
#include "common/run_stop.h"
#include "output/run_output.h"
#include "run/engine_settings.h"
#include "run/outage.h"
#include "run/page_failure.h"
#include "run/run_journal.h"
#include "run/run_observer.h"
#include "run/run_pace.h"
#include "run/short_page.h"

namespace kestrova {

// One search of the run: what is told when it starts, and its query (empty: the whole site).
struct PlannedSearch {
    SearchStart start;
    std::string query;
};

class RunFetcher {
  public:
    // The run writes its rows to `output` and reports to `observer`; all of them outlive it.
    // With a journal, every spot read is recorded in it; spots `kept` holds a row for (a
    // resumed run's journal) take that row, with no request and no pause.
    RunFetcher(const EngineSettings& settings, RunObserver& observer, RunOutput& output,
               const RunStop& stop, const std::vector<PlannedSearch>& searches,
               RunJournal* journal = nullptr, const JournalContent* kept = nullptr);

    // Fetches every search's results page and its spots, up to the page's hit count, until the
    // end, a stop, or an outage that outlasts its limit. Raises RunFailure when a page cannot be
    // stored (PageNotStored: a full disk) or read back, or a row cannot be written: the run must
    // not go on with wrong or missing rows.
    void Walk();

    std::int32_t RowsWritten() const { return rowsWritten_; }
    // Rows taken from the journal of the run this one resumes.
    std::int32_t RowsFromJournal() const { return rowsFromJournal_; }
    // Rows of failed spots waiting for the first row with data, which never came.
    std::int32_t RowsHeldBack() const { return static_cast<std::int32_t>(rowsWaiting_.size()); }
    const std::vector<PageFailure>& Failures() const { return failures_; }
    const std::vector<ShortPage>& ShortPages() const { return shortPages_; }
    const std::optional<std::string>& GaveUpOnOutage() const { return gaveUpOnOutage_; }

  private:
    using Clock = std::chrono::steady_clock;

    // A page of the walk: a search's results page, or one of its spots.
    struct Place {
        std::size_t search = 0;
        bool resultsPage = true;
        std::int32_t line = 0;  // a spot: the results page line that links it
        std::int32_t done = 0;  // a spot: the search's spots done before it
    };
    // SiteAway: failed in a way that says the site cannot be reached (an outage's kind).
    enum class Load { Loaded, Failed, SiteAway, Stopped };
    struct Fetched {
        Load load = Load::Failed;
        PageLines page;
        PageFailure failure;  // Failed, SiteAway
    };
    struct HeldPage {
        Place place;
        PageFailure failure;
        Clock::time_point began;  // when the page was first asked for
        // A spot whose row the journal kept, behind a held page: it keeps its place.
        const JournalSpot* kept = nullptr;
    };

    // Fetches and handles the page at `place`; the next place, or nothing to end the walk.
    std::optional<Place> Visit(const Place& place);
    // A search's results page: its count, and the place of its first spot link.
    std::optional<Place> FetchSearch(const Place& place);
    // A spot page and its row; the pause after it.
    std::optional<Place> FetchSpot(const Place& place);
    // Downloads `url` into the temp file (with retries) and reads it.
    Fetched LoadPage(const std::string& url, PageKind kind);
    std::optional<Place> ReadResults(const Place& place, Fetched& fetched);
    Place WriteSpot(const Place& place, const Fetched& fetched);
    // The journal's row for the spot at `place`; null when it has none to give.
    const JournalSpot* KeptSpot(const Place& place) const;
    Place WriteKept(const Place& place, const JournalSpot& kept);
    // A failed spot's row (not `fetched`) waits while no spot page has given a row, so that an
    // existing file is not replaced by rows that hold only codes and URLs.
    Place PutRow(const Place& place, const SpotRecord& record, bool fetched);
    std::size_t HeldFailures() const;
    // A page that failed as if the site were away: held, and the next page tried; or, after
    // several, an outage wait and the first held page again.
    std::optional<Place> HoldBack(const Place& place, PageFailure failure, Clock::time_point began);
    // The site has answered: an outage ends, and the held pages are told as failures.
    void SiteAnswers();
    void ReleaseHeld();

    Place NextPlace(const Place& place) const;
    std::string SpotPathAt(const Place& place) const;
    std::string UrlOf(const Place& place) const;
    void TellSearchStarted(std::size_t search);
    void Fail(const PageFailure& failure);
    // The snapshot's progress, measured now.
    void Measure();
    // The snapshot, after `fact`.
    void Tell(RunFact fact);

    const EngineSettings& settings_;
    RunObserver& observer_;
    RunOutput& output_;
    const RunStop& stop_;
    const std::vector<PlannedSearch>& searches_;
    RunJournal* journal_;
    const JournalContent* kept_;
    RunPace pace_;
    OutageClock outage_;
    std::vector<HeldPage> held_;
    std::optional<std::size_t> lastSearchTold_;
    // The search whose spots are being fetched: its results page and hit count.
    PageLines resultsPage_;
    std::int32_t hits_ = 0;

    std::int32_t rowsWritten_ = 0;
    std::int32_t rowsFromJournal_ = 0;
    bool rowWithData_ = false;  // a spot page has given a row
    std::vector<SpotRecord> rowsWaiting_;
    std::vector<PageFailure> failures_;
    std::vector<ShortPage> shortPages_;
    std::optional<std::string> gaveUpOnOutage_;
    RunSnapshot snapshot_;  // what the run is doing, as told to the observer
};

}  // namespace kestrova
