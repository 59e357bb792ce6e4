#include "run/run_fetcher.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>
#include <unordered_set>
#include <utility>

#include "common/page_text.h"
#include "common/path_text.h"
#include "download/download.h"
#include "download/download_retry.h"
#include "site/next_page_link.h"
#include "site/search_page.h"
#include "site/site_urls.h"
#include "site/spot_page.h"

namespace kestrova {

RunFetcher::RunFetcher(const EngineSettings& settings, RunObserver& observer, RunOutput& output,
                       const RunStop& stop, const std::vector<PlannedSearch>& searches,
                       RunJournal* journal, const JournalContent* kept)
    : settings_(settings),
      observer_(observer),
      output_(output),
      stop_(stop),
      searches_(searches),
      journal_(journal),
      kept_(kept),
      pace_(Clock::now(), static_cast<std::int32_t>(searches.size())),
      outage_(settings.outage) {}

void RunFetcher::Walk() {
    std::optional<Place> place = SearchPlace(0);
    while (place && place->search < searches_.size()) {
        place = Visit(*place);
        // A stop ends the run after the page it came during; held pages are not told.
        if (stop_.IsRaised())
            return;
    }
    // The walk has ended: no later page can show an outage, so the held pages failed on
    // their own.
    if (place)
        ReleaseHeld();
}

std::optional<RunFetcher::Place> RunFetcher::Visit(const Place& place) {
    if (!place.resultsPage)
        return FetchSpot(place);
    return place.target.empty() ? FetchSearch(place) : FetchLaterPage(place);
}

std::optional<RunFetcher::Place> RunFetcher::FetchSearch(const Place& place) {
    // While pages are held, this one only shows whether the site answers: its search is told
    // once it has.
    if (held_.empty())
        TellSearchStarted(place.search);
    pace_.SearchStarted(Clock::now());
    Fetched fetched = LoadPage(UrlOf(place), PageKind::Search);
    if (fetched.load == Load::Stopped)
        return std::nullopt;
    if (fetched.load == Load::SiteAway)
        return HoldBack(place, std::move(fetched.failure), fetched.asked);
    SiteAnswers();
    return ReadResults(place, fetched);
}

std::optional<RunFetcher::Place> RunFetcher::FetchLaterPage(const Place& place) {
    Fetched fetched = LoadPage(UrlOf(place), PageKind::Search);
    if (fetched.load == Load::Stopped)
        return std::nullopt;
    // Paced like a spot page; a page that has arrived is still read after a stop.
    RestAfter(fetched);
    if (fetched.load == Load::SiteAway)
        return HoldBack(place, std::move(fetched.failure), fetched.asked);
    SiteAnswers();
    return ReadLaterPage(place, fetched);
}

std::optional<RunFetcher::Place> RunFetcher::FetchSpot(const Place& place) {
    if (const JournalSpot* kept = KeptSpot(place)) {
        // Behind a held page the row waits for it, so that the rows keep their order.
        if (!held_.empty()) {
            held_.push_back({place, {}, Clock::now(), kept});
            return NextPlace(place);
        }
        return WriteKept(place, *kept);
    }
    Fetched fetched = LoadPage(UrlOf(place), PageKind::Spot);
    if (fetched.load == Load::Stopped)
        return std::nullopt;
    // Keeps the site's load to at most two spot pages a second, whatever the page gave; a stop
    // ends the pause.
    if (fetched.load == Load::SiteAway) {
        RestAfter(fetched);
        return HoldBack(place, std::move(fetched.failure), fetched.asked);
    }
    SiteAnswers();
    // The row and its journal record come first: a run killed during the pause does not fetch
    // the page again when it is resumed.
    const Place next = WriteSpot(place, fetched);
    RestAfter(fetched);
    return next;
}

RunFetcher::Fetched RunFetcher::LoadPage(const std::string& url, PageKind kind) {
    // Whatever an earlier page left there must never be read as this one.
    std::error_code ignored;
    std::filesystem::remove(settings_.tempFile, ignored);

    DownloadRequest request{url, settings_.proxy, settings_.downloadLimits};
    request.limits.silenceTold = [this](Clock::time_point lastHeard) { TellSilence(lastHeard); };
    Fetched fetched;
    fetched.asked = Clock::now();
    fetched.timing.started = fetched.asked;
    // An unanswered request counts toward the outage like a refused one: once the site has
    // been away for the limit, no further attempt is made.
    const auto retryAllowed = [this, began = fetched.asked](const DownloadResult& failed) {
        return !IsOutageFailure(failed) || !OutageLimitReached(began);
    };
    const DownloadResult result = DownloadWithRetries(
        request, settings_.tempFile, stop_, settings_.retryWaits,
        [this](const DownloadResult& answer, std::chrono::milliseconds wait) {
            snapshot_.wait = RunWait{RunWait::Kind::Busy,
                                     answer.reason,
                                     1,
                                     wait,
                                     std::chrono::milliseconds(0),
                                     std::chrono::system_clock::now() + wait};
            Tell(RunFact::BusyWait);
        },
        &fetched.timing.started, retryAllowed);
    fetched.timing.ended = Clock::now();
    fetched.timing.answered = !result.unreachable;
    if (!result.unreachable)
        snapshot_.silentSince.reset();
    switch (result.status) {
        case DownloadStatus::Complete:
            LoadPageLines(fetched.page, settings_.tempFile);
            fetched.load = Load::Loaded;
            return fetched;
        case DownloadStatus::Stopped:
            fetched.load = Load::Stopped;
            return fetched;
        case DownloadStatus::StoreFailed:
            // A page the disk cannot hold would only give wrong or missing rows from here on.
            throw RunFailure(RunError::PageNotStored, "cannot store the page in " +
                                                          PathText(settings_.tempFile) +
                                                          " (is the disk full?)");
        case DownloadStatus::Failed:
            break;
    }
    fetched.failure = {url, kind, result.reason, result.unreachable};
    fetched.load = IsOutageFailure(result) ? Load::SiteAway : Load::Failed;
    return fetched;
}

bool RunFetcher::RestAfter(const Fetched& fetched) {
    return stop_.WaitUntil(NextRequestAt(fetched.timing, settings_.spotPause));
}

std::optional<RunFetcher::Place> RunFetcher::ReadResults(const Place& place, Fetched& fetched) {
    TellSearchStarted(place.search);
    const Place nextSearch = SearchPlace(place.search + 1);
    std::int32_t hits = 0;
    std::int32_t links = 0;
    if (fetched.load == Load::Failed) {
        Fail(fetched.failure);
    } else if (const std::optional<std::int32_t> stated =
                   ParseHitCount(fetched.page, [this] { return stop_.IsRaised(); })) {
        hits = *stated;
        links = hits > 0 ? CountSpotLinks(fetched.page, hits) : 0;
    } else if (!stop_.IsRaised()) {
        // A page of another shape (a maintenance page answered 200, a changed site): its
        // links are not the search's hits.
        Fail({UrlOf(place), PageKind::Search, "not a results page"});
    }
    pagesAsked_ = {UrlOf(place)};
    hits_ = hits;
    nextPage_ =
        fetched.load == Load::Loaded && links < hits ? NextPageToRead(fetched.page) : std::nullopt;
    if (fetched.load == Load::Loaded) {
        listedNow_ = SpotUrlsListed(fetched.page, links);
        if (journal_ != nullptr) {
            journal_->SearchListed(static_cast<std::int32_t>(place.search), links,
                                   nextPage_.has_value());
            journal_->PageListed(static_cast<std::int32_t>(place.search), 0, listedNow_);
        }
        if (!nextPage_)
            CompareWithJournal(place.search, listedNow_);
    }
    // Until a search's later pages are over, the pace counts on its hit count.
    spotsListed_ = nextPage_ ? hits : links;
    pace_.SearchListed(Clock::now(), spotsListed_);
    snapshot_.counted = true;
    snapshot_.hits = hits;
    Measure();
    Tell(RunFact::HitsCounted);
    if (links < hits && !nextPage_) {
        shortPages_.push_back({UrlOf(place), PageKind::Search, hits, links});
        observer_.PageShort(shortPages_.back());
    }
    if (stop_.IsRaised())
        return nextSearch;
    resultsPage_ = std::move(fetched.page);
    return FirstOnPage(place.search, 0);
}

std::optional<RunFetcher::Place> RunFetcher::ReadLaterPage(const Place& place, Fetched& fetched) {
    pagesAsked_.push_back(UrlOf(place));
    nextPage_.reset();
    std::int32_t links = 0;
    if (fetched.load == Load::Failed) {
        Fail(fetched.failure);
    } else {
        // The same link rule as the first page's, up to what is left of the first page's count.
        links = CountSpotLinks(fetched.page, hits_ - place.done);
        if (links > 0 && place.done + links < hits_)
            nextPage_ = NextPageToRead(fetched.page);
        const std::vector<std::string> listed = SpotUrlsListed(fetched.page, links);
        listedNow_.insert(listedNow_.end(), listed.begin(), listed.end());
        if (journal_ != nullptr) {
            journal_->SearchListed(static_cast<std::int32_t>(place.search), place.done + links,
                                   nextPage_.has_value());
            journal_->PageListed(static_cast<std::int32_t>(place.search), place.done, listed);
        }
        // A list read whole, to its last page, says what the site lists now.
        if (!nextPage_)
            CompareWithJournal(place.search, listedNow_);
    }
    if (!nextPage_)
        EndPages(place.done + links);
    if (links == 0 || stop_.IsRaised())
        return SearchPlace(place.search + 1);
    resultsPage_ = std::move(fetched.page);
    return FirstOnPage(place.search, place.done);
}

std::optional<std::string> RunFetcher::NextPageToRead(const PageLines& page) const {
    std::optional<std::string> target = NextPageTarget(page, settings_.siteHost);
    // A pager that leads back to a page already read ends the search.
    if (target && std::find(pagesAsked_.begin(), pagesAsked_.end(),
                            TargetUrl(settings_.siteHost, *target)) != pagesAsked_.end())
        return std::nullopt;
    return target;
}

void RunFetcher::EndPages(std::int32_t links) {
    pace_.SearchRelisted(links - spotsListed_);
    spotsListed_ = links;
    // The next fact tells the time left on the search's real count.
    Measure();
    if (links < hits_) {
        shortPages_.push_back({pagesAsked_.front(), PageKind::Search, hits_, links,
                               static_cast<std::int32_t>(pagesAsked_.size())});
        observer_.PageShort(shortPages_.back());
    }
}

RunFetcher::Place RunFetcher::FirstOnPage(std::size_t search, std::int32_t done) const {
    if (done < hits_) {
        for (std::int32_t line = 0; line < resultsPage_.Count(); ++line) {
            if (SpotPathOfLink(resultsPage_.Line(line)))
                return SpotPlace(search, line, done);
        }
    }
    if (nextPage_)
        return LaterPagePlace(search, done, *nextPage_);
    return SearchPlace(search + 1);
}

bool RunFetcher::OutageLimitReached(Clock::time_point began) const {
    Clock::time_point since = began;
    if (const std::optional<Clock::time_point> outage = outage_.Since())
        since = *outage;
    else if (!held_.empty())
        since = held_.front().began;
    return Clock::now() - since >= settings_.outage.limit;
}

void RunFetcher::TellSilence(Clock::time_point lastHeard) {
    if (!snapshot_.silentSince) {
        snapshot_.silentSince = std::chrono::system_clock::now() -
                                std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                    Clock::now() - lastHeard);
    }
    Tell(RunFact::SiteSilent);
}

std::vector<std::string> RunFetcher::SpotUrlsListed(const PageLines& page,
                                                    std::int32_t hits) const {
    std::vector<std::string> urls;
    for (std::int32_t line = 0;
         line < page.Count() && static_cast<std::int32_t>(urls.size()) < hits; ++line) {
        if (const std::optional<std::string> path = SpotPathOfLink(page.Line(line)))
            urls.push_back(SpotUrl(settings_.siteHost, *path));
    }
    return urls;
}

void RunFetcher::CompareWithJournal(std::size_t search, const std::vector<std::string>& listed) {
    if (kept_ == nullptr)
        return;
    const auto key = static_cast<std::int32_t>(search);
    const auto before = kept_->searchLists.find(key);
    // A search the stopped run never read, or did not read to its last results page, or one
    // its journal kept only the count of.
    const auto count = kept_->searchSpots.find(key);
    if (before == kept_->searchLists.end() || count == kept_->searchSpots.end() ||
        kept_->searchesPartlyRead.contains(key) ||
        static_cast<std::size_t>(count->second) != before->second.size())
        return;
    const std::unordered_set<std::string> then(before->second.begin(), before->second.end());
    const std::unordered_set<std::string> now(listed.begin(), listed.end());
    for (const std::string& url : now)
        listChanges_.added += then.contains(url) ? 0 : 1;
    for (const std::string& url : then)
        listChanges_.gone += now.contains(url) ? 0 : 1;
}

RunFetcher::Place RunFetcher::WriteSpot(const Place& place, const Fetched& fetched) {
    SpotRecord record;
    record.SetCp932(spot_column::kCode, SpotCode(SpotPathAt(place)));
    record.SetCp932(spot_column::kPageUrl, UrlOf(place));
    SpotState state = SpotState::Entry;
    if (fetched.load == Load::Failed) {
        // The row keeps only the code and the URL, so the entry can be found again.
        Fail(fetched.failure);
        state = SpotState::Failed;
    } else {
        const SpotPageRead read =
            ParseSpotPage(fetched.page, record, [this] { return stop_.IsRaised(); });
        // A stop that ends the parse of a giant page leaves the spot without a row, as a stop
        // during its download does.
        if (read == SpotPageRead::Stopped)
            return NextPlace(place);
        if (read == SpotPageRead::NotEntry) {
            shortPages_.push_back({UrlOf(place), PageKind::Spot});
            observer_.PageShort(shortPages_.back());
            state = SpotState::NotEntry;
        }
    }
    // The journal first: a row it holds is never fetched again, whatever becomes of the file.
    if (journal_ != nullptr)
        journal_->SpotRead(UrlOf(place), state, record);
    pace_.SpotFetched();
    return PutRow(place, record, state != SpotState::Failed);
}

const JournalSpot* RunFetcher::KeptSpot(const Place& place) const {
    if (kept_ == nullptr)
        return nullptr;
    const auto spot = kept_->spots.find(UrlOf(place));
    return spot == kept_->spots.end() || spot->second.state == SpotState::Failed ? nullptr
                                                                                 : &spot->second;
}

RunFetcher::Place RunFetcher::WriteKept(const Place& place, const JournalSpot& kept) {
    if (kept.state == SpotState::NotEntry) {
        shortPages_.push_back({UrlOf(place), PageKind::Spot});
        observer_.PageShort(shortPages_.back());
    }
    ++rowsFromJournal_;
    pace_.SpotTaken();
    return PutRow(place, kept.record, true);
}

RunFetcher::Place RunFetcher::PutRow(const Place& place, const SpotRecord& record, bool fetched) {
    if (!fetched && !rowWithData_) {
        rowsWaiting_.push_back(record);
    } else {
        rowWithData_ = true;
        for (const SpotRecord& waiting : rowsWaiting_)
            WriteRow(waiting);
        rowsWaiting_.clear();
        WriteRow(record);
    }
    snapshot_.spotsDone = place.done + 1;
    Measure();
    Tell(RunFact::SpotDone);
    return NextPlace(place);
}

void RunFetcher::WriteRow(const SpotRecord& record) {
    output_.WriteRow(record);
    ++rowsWritten_;
    fieldsCp932Changed_ += record.FieldsCp932Changed();
}

std::size_t RunFetcher::HeldFailures() const {
    return static_cast<std::size_t>(std::count_if(
        held_.begin(), held_.end(), [](const HeldPage& page) { return page.kept == nullptr; }));
}

std::optional<RunFetcher::Place> RunFetcher::HoldBack(const Place& place, PageFailure failure,
                                                      Clock::time_point began) {
    held_.push_back({place, std::move(failure), began});
    // Pages that time out take minutes each: the limit holds even before enough have failed.
    if (!outage_.Running() &&
        HeldFailures() < static_cast<std::size_t>(settings_.outage.pagesInARow) &&
        !OutageLimitReached(began))
        return NextPlace(place);

    outage_.Begin(held_.front().began);
    const Clock::time_point now = Clock::now();
    const std::optional<std::chrono::milliseconds> wait = outage_.NextWait(now);
    if (!wait) {
        // The held pages are the outage's, not failures of their own: they get no row.
        gaveUpOnOutage_ = held_.back().failure.reason;
        return std::nullopt;
    }
    // The time since the start goes on during the wait; the front ends show it with the wait.
    Measure();
    snapshot_.wait = RunWait{RunWait::Kind::Outage, held_.back().failure.reason,
                             outage_.WaitsSoFar(),  *wait,
                             outage_.Lasted(now),   std::chrono::system_clock::now() + *wait};
    Tell(RunFact::OutageWait);
    if (!stop_.WaitFor(*wait))
        return std::nullopt;
    const Place first = held_.front().place;
    held_.clear();
    return first;
}

void RunFetcher::SiteAnswers() {
    if (outage_.Running()) {
        const std::chrono::milliseconds lasted = outage_.End(Clock::now());
        pace_.Paused(lasted);
        snapshot_.outageLasted = lasted;
        Tell(RunFact::SiteAnswered);
    }
    ReleaseHeld();
}

void RunFetcher::ReleaseHeld() {
    std::vector<HeldPage> held = std::move(held_);
    held_.clear();
    for (HeldPage& page : held) {
        if (page.kept != nullptr) {
            WriteKept(page.place, *page.kept);
            continue;
        }
        Fetched failed;
        failed.failure = std::move(page.failure);
        if (page.place.resultsPage && page.place.target.empty())
            ReadResults(page.place, failed);
        else if (page.place.resultsPage)
            ReadLaterPage(page.place, failed);
        else
            WriteSpot(page.place, failed);
    }
}

RunFetcher::Place RunFetcher::NextPlace(const Place& place) const {
    if (!place.resultsPage && place.done + 1 < hits_) {
        for (std::int32_t line = place.line + 1; line < resultsPage_.Count(); ++line) {
            if (SpotPathOfLink(resultsPage_.Line(line)))
                return SpotPlace(place.search, line, place.done + 1);
        }
        if (nextPage_)
            return LaterPagePlace(place.search, place.done + 1, *nextPage_);
    }
    return SearchPlace(place.search + 1);
}

std::string RunFetcher::SpotPathAt(const Place& place) const {
    return SpotPathOfLink(resultsPage_.Line(place.line)).value_or(std::string());
}

std::string RunFetcher::UrlOf(const Place& place) const {
    if (place.resultsPage && !place.target.empty())
        return TargetUrl(settings_.siteHost, place.target);
    if (place.resultsPage)
        return SearchUrl(settings_.siteHost, searches_[place.search].query);
    return SpotUrl(settings_.siteHost, SpotPathAt(place));
}

void RunFetcher::TellSearchStarted(std::size_t search) {
    if (lastSearchTold_ && *lastSearchTold_ >= search)
        return;
    lastSearchTold_ = search;
    snapshot_.search = searches_[search].start;
    snapshot_.counted = false;
    snapshot_.hits = 0;
    snapshot_.spotsDone = 0;
    Tell(RunFact::SearchStarted);
}

void RunFetcher::Fail(const PageFailure& failure) {
    failures_.push_back(failure);
    observer_.PageFailed(failures_.back());
}

void RunFetcher::Measure() {
    snapshot_.progress = pace_.Progress(Clock::now());
}

void RunFetcher::Tell(RunFact fact) {
    // A wait lasts until the next fact.
    if (fact != RunFact::OutageWait && fact != RunFact::BusyWait)
        snapshot_.wait.reset();
    observer_.Progressed(fact, snapshot_);
}

}  // namespace kestrova
