// The walk of one run over its searches and their spots: each page fetched in turn, its row
// written and its facts told. A search whose results page lists fewer spots than its count goes
// on to the page's next-page link, page after page, until the count is reached. A page that fails
// because the site cannot be reached is held back, untold, while the next pages show whether the
// site still answers: when one does, the held pages are failures of their own and are told and
// written in their place; when several in a row do not, the site is away (an outage): the run waits
// and goes back to the first held page. So no spot becomes a failed row because of an outage, and
// the rows keep their order.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/page_lines.h"
#include "common/run_stop.h"
#include "output/run_output.h"
#include "run/engine_settings.h"
#include "run/outage.h"
#include "run/page_failure.h"
#include "run/request_cadence.h"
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

    // Fetches every search's results pages and their spots, up to the first page's hit count,
    // until the end, a stop, or an outage that outlasts its limit. Raises RunFailure when a page
    // cannot be stored (PageNotStored: a full disk) or read back, or a row cannot be written:
    // the run must not go on with wrong or missing rows.
    void Walk();

    std::int32_t RowsWritten() const { return rowsWritten_; }
    // Rows taken from the journal of the run this one resumes.
    std::int32_t RowsFromJournal() const { return rowsFromJournal_; }
    // Rows of failed spots waiting for the first row with data, which never came.
    std::int32_t RowsHeldBack() const { return static_cast<std::int32_t>(rowsWaiting_.size()); }
    // Fields of the rows written in which CP932 could not hold the site's text.
    std::int32_t FieldsCp932Changed() const { return fieldsCp932Changed_; }
    const std::vector<PageFailure>& Failures() const { return failures_; }
    const std::vector<ShortPage>& ShortPages() const { return shortPages_; }
    const std::optional<std::string>& GaveUpOnOutage() const { return gaveUpOnOutage_; }
    // A resumed run: how the results pages read again differ from the journal's.
    const ListChanges& ListChangesSeen() const { return listChanges_; }
    // What the run was doing when it was last told.
    const RunSnapshot& Snapshot() const { return snapshot_; }

  private:
    using Clock = std::chrono::steady_clock;

    // A page of the walk: a search's results page (its first, or a later one), or one of its
    // spots.
    struct Place {
        std::size_t search = 0;
        bool resultsPage = true;
        std::int32_t line = 0;  // a spot: the results page line that links it
        // A spot: the search's spots done before it; a later results page: the spot links the
        // search took before it.
        std::int32_t done = 0;
        std::string target;  // a later results page: its path and query; empty for the first
    };
    static Place SearchPlace(std::size_t search) { return {search, true, 0, 0, {}}; }
    static Place SpotPlace(std::size_t search, std::int32_t line, std::int32_t done) {
        return {search, false, line, done, {}};
    }
    static Place LaterPagePlace(std::size_t search, std::int32_t done, std::string target) {
        return {search, true, 0, done, std::move(target)};
    }
    // SiteAway: failed in a way that says the site cannot be reached (an outage's kind).
    enum class Load { Loaded, Failed, SiteAway, Stopped };
    struct Fetched {
        Load load = Load::Failed;
        PageLines page;
        PageFailure failure;      // Failed, SiteAway
        Clock::time_point asked;  // when the page was first asked for
        PageTiming timing;        // its last attempt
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
    // A later results page of the search; the pause after it.
    std::optional<Place> FetchLaterPage(const Place& place);
    // A spot page and its row; the pause after it.
    std::optional<Place> FetchSpot(const Place& place);
    // Downloads `url` into the temp file (with retries) and reads it.
    Fetched LoadPage(const std::string& url, PageKind kind);
    // Waits before the next request as the site's pace asks; false on a stop.
    bool RestAfter(const Fetched& fetched);
    // Whether the site has been away for the outage limit by now, counted from the first page
    // of the outage (or of the pages held, or `began`, when this page was first asked for).
    bool OutageLimitReached(Clock::time_point began) const;
    // A request has been silent: told with the time since the site has not answered.
    void TellSilence(Clock::time_point lastHeard);
    std::optional<Place> ReadResults(const Place& place, Fetched& fetched);
    std::optional<Place> ReadLaterPage(const Place& place, Fetched& fetched);
    // The next-page link of `page`, when it leads to a page this search has not asked for.
    std::optional<std::string> NextPageToRead(const PageLines& page) const;
    // The search's results pages are over with `links` spot links taken: the pace and a short
    // search are told.
    void EndPages(std::int32_t links);
    // The first spot of the results page just read, the next page when it has none to take, or
    // the next search.
    Place FirstOnPage(std::size_t search, std::int32_t done) const;
    Place WriteSpot(const Place& place, const Fetched& fetched);
    // The spot URLs a results page lists for its first `hits` spots, as the walk visits them.
    std::vector<std::string> SpotUrlsListed(const PageLines& page, std::int32_t hits) const;
    // A resumed run's results page against the journal's list for the same search.
    void CompareWithJournal(std::size_t search, const std::vector<std::string>& listed);
    // The journal's row for the spot at `place`; null when it has none to give.
    const JournalSpot* KeptSpot(const Place& place) const;
    Place WriteKept(const Place& place, const JournalSpot& kept);
    // A failed spot's row (not `fetched`) waits while no spot page has given a row, so that an
    // existing file is not replaced by rows that hold only codes and URLs.
    Place PutRow(const Place& place, const SpotRecord& record, bool fetched);
    void WriteRow(const SpotRecord& record);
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
    // The search whose spots are being fetched: its results page read last, its hit count, the
    // page to read once that page's links are taken, the URLs of the results pages it asked for,
    // and the spots the pace was told it lists.
    PageLines resultsPage_;
    std::int32_t hits_ = 0;
    std::optional<std::string> nextPage_;
    std::vector<std::string> pagesAsked_;
    std::int32_t spotsListed_ = 0;
    // The spot URLs the search's results pages read so far list, in page order.
    std::vector<std::string> listedNow_;

    std::int32_t rowsWritten_ = 0;
    std::int32_t rowsFromJournal_ = 0;
    std::int32_t fieldsCp932Changed_ = 0;
    bool rowWithData_ = false;  // a spot page has given a row
    std::vector<SpotRecord> rowsWaiting_;
    std::vector<PageFailure> failures_;
    std::vector<ShortPage> shortPages_;
    std::optional<std::string> gaveUpOnOutage_;
    ListChanges listChanges_;
    RunSnapshot snapshot_;  // what the run is doing, as told to the observer
};

}  // namespace kestrova
