// Searches whose hits the simulated site spreads over several results pages: every listed row in
// page order, the pager traps, a stop and a resume on a later page, and the pace kept between
// the requests.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "run/run.h"
#include "run/run_journal.h"
#include "site/site_urls.h"
#include "tests/support/observers.h"
#include "tests/support/run_settings.h"
#include "tests/support/temp_folder.h"
#include "testsite/expected_rows.h"
#include "testsite/site_pages.h"
#include "testsite/site_server.h"

namespace kestrova::test {
namespace {

using testsite::PagerTrap;
using testsite::SiteModel;
using testsite::SiteServer;

constexpr std::size_t kPageSize = 4;

// The site's content with four hits a page; each trap is a site of its own.
const SiteModel& ModelWith(PagerTrap trap) {
    static std::map<PagerTrap, std::unique_ptr<SiteModel>> models;
    auto& model = models[trap];
    if (!model)
        model = std::make_unique<SiteModel>(testsite::SiteOptions{
            .maxHitsPerSearch = 14, .pageSize = static_cast<int>(kPageSize), .pagerTrap = trap});
    return *model;
}

// The first search whose hits fill at least three pages, with some on a fourth.
struct Search {
    int prefecture = 0;
    int category = 0;
};
Search LongSearch() {
    const SiteModel& model = ModelWith(PagerTrap::None);
    for (int prefecture = 0; prefecture < 47; ++prefecture) {
        for (int category = 0; category < 9; ++category) {
            const std::size_t hits = model.SearchHits(prefecture, category).size();
            if (hits > 3 * kPageSize && hits % kPageSize != 0)
                return {prefecture, category};
        }
    }
    ADD_FAILURE() << "no search of the site fills three pages";
    return {};
}

std::string PageTarget(const Search& search, int page) {
    return testsite::SearchTarget(search.prefecture, search.category) +
           (page == 1 ? "" : "&page=" + std::to_string(page));
}

class PagedSearchTest : public ::testing::Test {
  protected:
    void Serve(PagerTrap trap) { site = std::make_unique<SiteServer>(&ModelWith(trap)); }

    EngineSettings Settings() const {
        return FastRunSettings(site->Host(), dir.Path(), dir / "out.csv");
    }

    RunResult Run(const EngineSettings& settings) {
        return CarryOutRun(settings,
                           MakeSelection(std::vector<std::int32_t>{search.category},
                                         std::vector<std::int32_t>{search.prefecture}),
                           observer, observer.stop);
    }
    RunResult Run() { return Run(Settings()); }

    std::vector<std::string> Ids() const {
        return testsite::ExpectedSpotIds(ModelWith(PagerTrap::None),
                                         BuildQuery(search.prefecture, search.category));
    }
    // The header and the rows of the search's first `count` hits, in page order.
    std::string CsvOfFirst(std::size_t count) const {
        std::string csv = testsite::ExpectedHeaderLine();
        const std::vector<std::string> ids = Ids();
        for (std::size_t i = 0; i < count && i < ids.size(); ++i)
            csv += testsite::CsvLine(
                *testsite::ExpectedFields(ModelWith(PagerTrap::None), ids[i], site->Host()));
        return csv;
    }
    // The results pages 1..pages, each followed by its spots' pages, as a walk asks for them.
    std::vector<std::string> WalkOf(std::size_t spots, int pages) const {
        std::vector<std::string> targets;
        const std::vector<std::string> ids = Ids();
        for (int page = 1; page <= pages; ++page) {
            targets.push_back(PageTarget(search, page));
            for (std::size_t i = (page - 1) * kPageSize; i < page * kPageSize && i < spots; ++i)
                targets.push_back("/spot/" + ids[i]);
        }
        return targets;
    }
    std::vector<std::string> Targets() const {
        std::vector<std::string> targets;
        for (const auto& request : site->Requests())
            targets.push_back(request.target);
        return targets;
    }

    Search search = LongSearch();
    TempFolder dir;
    RecordingObserver observer;
    std::unique_ptr<SiteServer> site;
};

TEST_F(PagedSearchTest, APagedSearchGivesEveryListedRowInPageOrder) {
    Serve(PagerTrap::None);
    const std::size_t hits = Ids().size();
    const int pages = static_cast<int>((hits + kPageSize - 1) / kPageSize);

    const RunResult result = Run();

    EXPECT_EQ(ReadFileBytes(dir / "out.csv"), CsvOfFirst(hits));
    EXPECT_EQ(Targets(), WalkOf(hits, pages));
    // The count stays the first page's and the spots count on across the pages.
    std::vector<std::string> calls = {observer.calls.begin() + 1, observer.calls.end()};
    std::vector<std::string> expected = {"hits " + std::to_string(hits)};
    for (std::size_t spot = 1; spot <= hits; ++spot)
        expected.push_back("spot " + std::to_string(spot));
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(result.Outcome(), RunOutcome::RowsWritten);
    EXPECT_EQ(result.ShortSearches(), 0);
    // The time left counts on the hit count from the first page on.
    ASSERT_GE(observer.progress.size(), 2u);
    EXPECT_EQ(observer.progress[0].spotsKnown, static_cast<std::int64_t>(hits));
    EXPECT_EQ(observer.progress.back().spotsKnown, static_cast<std::int64_t>(hits));
}

// Each trap: the rows it still gives, whether the search is told as short with the counts after
// all its pages, and no page asked for twice, none elsewhere.
TEST_F(PagedSearchTest, PagerTrapsEndTheSearchWithTheRowsTheyListed) {
    const std::size_t hits = Ids().size();
    const int pages = static_cast<int>((hits + kPageSize - 1) / kPageSize);
    const struct {
        PagerTrap trap;
        std::size_t rows;
        int pages;
        std::size_t statedHits;  // 0: not short
    } cases[] = {
        {PagerTrap::CountAboveLinks, hits, pages, hits + 5},
        {PagerTrap::LoopsToFirstPage, 2 * kPageSize, 2, hits},
        {PagerTrap::NextOnOtherHost, kPageSize, 1, hits},
        {PagerTrap::NofollowNext, hits, pages, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.trap));
        Serve(c.trap);
        observer.shortPages.clear();

        const RunResult result = Run();

        EXPECT_EQ(ReadFileBytes(dir / "out.csv"), CsvOfFirst(c.rows));
        EXPECT_EQ(Targets(), WalkOf(c.rows, c.pages));
        EXPECT_EQ(result.Outcome(), RunOutcome::RowsWritten);
        ASSERT_EQ(result.ShortSearches(), c.statedHits > 0 ? 1 : 0);
        ASSERT_EQ(observer.shortPages.size(), result.shortPages.size());
        if (c.statedHits > 0) {
            const ShortPage& told = result.shortPages[0];
            EXPECT_EQ(told.url, "http://" + site->Host() + PageTarget(search, 1));
            EXPECT_EQ(told.statedHits, static_cast<std::int32_t>(c.statedHits));
            EXPECT_EQ(told.spotLinks, static_cast<std::int32_t>(c.rows));
            EXPECT_EQ(told.resultsPages, c.pages);
        }
    }
}

// A later page that fails is told as a failed page; the rows before it stay, and the search is
// short by what it did not list.
TEST_F(PagedSearchTest, AFailedLaterPageKeepsTheRowsBeforeIt) {
    Serve(PagerTrap::None);
    site->ServeBody(PageTarget(search, 2), "<h1>Internal Server Error</h1>", 500);

    const RunResult result = Run();

    EXPECT_EQ(ReadFileBytes(dir / "out.csv"), CsvOfFirst(kPageSize));
    ASSERT_EQ(result.failures.size(), 1u);
    EXPECT_EQ(result.failures[0].url, "http://" + site->Host() + PageTarget(search, 2));
    EXPECT_EQ(result.failures[0].kind, PageKind::Search);
    EXPECT_EQ(result.Outcome(), RunOutcome::RowsWithFailures);
    ASSERT_EQ(result.ShortSearches(), 1);
    EXPECT_EQ(result.shortPages[0].spotLinks, static_cast<std::int32_t>(kPageSize));
}

// A stop while a later page is on its way ends the run within a second: the rows of the pages
// before it are kept, and nothing more is asked for.
TEST_F(PagedSearchTest, AStopOnALaterPageKeepsTheRowsSoFar) {
    Serve(PagerTrap::None);
    const std::string later = PageTarget(search, 2);
    site->ServeStalling(later, {"", "<h3>1件</h3>\n"}, std::chrono::seconds(20));
    std::thread stopper([&] {
        EXPECT_TRUE(site->WaitForRequest(later, std::chrono::seconds(30)));
        observer.stop.Raise();
    });

    const auto start = std::chrono::steady_clock::now();
    const RunResult result = Run();
    stopper.join();

    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(result.Outcome(), RunOutcome::Stopped);
    EXPECT_EQ(ReadFileBytes(dir / "out.csv"), CsvOfFirst(kPageSize));
    EXPECT_EQ(Targets(), WalkOf(kPageSize, 2));
    EXPECT_TRUE(result.shortPages.empty()) << "a stopped search is not short";
}

// Stopped on its second page and resumed, a paged search asks for each spot once, reads its
// results pages again, and gives the uninterrupted file.
TEST_F(PagedSearchTest, AResumedPagedSearchFetchesNoSpotTwice) {
    Serve(PagerTrap::None);
    const std::size_t hits = Ids().size();
    EngineSettings settings = Settings();
    settings.journalFolder = dir / "state";
    const std::size_t stopAfter = kPageSize + 2;
    observer.onCall = [&](const std::string& call) {
        if (call == "spot " + std::to_string(stopAfter))
            observer.stop.Raise();
    };
    EXPECT_EQ(Run(settings).Outcome(), RunOutcome::Stopped);
    EXPECT_EQ(ReadFileBytes(dir / "out.csv"), CsvOfFirst(stopAfter));
    // The journal knows the links of the two pages read, and that more may follow.
    const std::optional<JournalContent> journal = ReadJournal(dir / "state", dir / "out.csv");
    ASSERT_TRUE(journal);
    EXPECT_EQ(journal->SpotsLeft(), static_cast<std::int32_t>(2 * kPageSize - stopAfter));
    EXPECT_TRUE(journal->SomeSearchesUnread());
    const std::vector<std::string> firstRun = Targets();
    site->ClearRequests();

    RecordingObserver resumed;
    settings.resume = true;
    const RunResult result =
        CarryOutRun(settings,
                    MakeSelection(std::vector<std::int32_t>{search.category},
                                  std::vector<std::int32_t>{search.prefecture}),
                    resumed, resumed.stop);

    EXPECT_EQ(result.Outcome(), RunOutcome::RowsWritten);
    EXPECT_EQ(result.rowsFromJournal, static_cast<std::int32_t>(stopAfter));
    EXPECT_EQ(ReadFileBytes(dir / "out.csv"), CsvOfFirst(hits));
    std::vector<std::string> askedTwice;
    for (const std::string& target : Targets()) {
        if (target.starts_with("/spot/") &&
            std::find(firstRun.begin(), firstRun.end(), target) != firstRun.end())
            askedTwice.push_back(target);
    }
    EXPECT_EQ(askedTwice, std::vector<std::string>{});
    EXPECT_EQ(resumed.calls.back(), "spot " + std::to_string(hits));
}

// The pause after a spot page counts from its request's start, and a slow site rests at least
// as long as it took to answer: no request starts before the one before it has been answered
// and rested for.
TEST_F(PagedSearchTest, ASlowSiteRestsAsLongAsItTookToAnswer) {
    Serve(PagerTrap::None);
    constexpr auto kAnswer = std::chrono::milliseconds(150);
    site->DelayAnswers(kAnswer);
    EngineSettings settings = Settings();
    settings.spotPause = std::chrono::milliseconds(100);
    // Into the second page, and a little way along it.
    observer.onCall = [&](const std::string& call) {
        if (call == "spot " + std::to_string(kPageSize + 2))
            observer.stop.Raise();
    };

    EXPECT_EQ(Run(settings).Outcome(), RunOutcome::Stopped);

    const auto requests = site->Requests();
    ASSERT_EQ(requests.size(), kPageSize + 4);
    // The search's first page and its first spot go at once; every later request waits.
    for (std::size_t i = 2; i < requests.size(); ++i)
        EXPECT_GE(requests[i].arrived - requests[i - 1].arrived, 2 * kAnswer) << requests[i].target;
    EXPECT_GE(requests[1].arrived - requests[0].arrived, kAnswer);
}

}  // namespace
}  // namespace kestrova::test
