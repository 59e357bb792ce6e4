// The site goes away during a run: the run waits it out and its file is an uninterrupted run's,
// or it gives up after the outage limit with the rows so far; pages that fail one by one while
// the site answers are no outage. Waits are shortened through the engine's settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "run/run.h"
#include "site/item_lists.h"
#include "site/site_urls.h"
#include "tests/support/observers.h"
#include "tests/support/temp_folder.h"
#include "testsite/expected_rows.h"
#include "testsite/hostile_server.h"
#include "testsite/site_server.h"

namespace kestrova::test {
namespace {

using namespace std::chrono_literals;
using testsite::DefaultSiteModel;

// 北海道 × the first five categories.
const std::int32_t kCategories[] = {0, 1, 2, 3, 4};

Selection RunSelection() {
    const std::int32_t prefectures[] = {0};
    return MakeSelection(kCategories, prefectures);
}

std::vector<std::string> SpotIds() {
    std::vector<std::string> ids;
    for (const std::int32_t category : kCategories) {
        for (const std::string& id :
             testsite::ExpectedSpotIds(DefaultSiteModel(), BuildQuery(0, category)))
            ids.push_back(id);
    }
    return ids;
}

// The rows the site's model gives; the spots at `failed` keep only their code and URL.
std::string ExpectedCsv(const std::string& host, const std::vector<std::size_t>& failed = {}) {
    std::string csv = testsite::ExpectedHeaderLine();
    const std::vector<std::string> ids = SpotIds();
    for (std::size_t i = 0; i < ids.size(); ++i) {
        testsite::CsvFields fields = *testsite::ExpectedFields(DefaultSiteModel(), ids[i], host);
        if (std::find(failed.begin(), failed.end(), i) != failed.end()) {
            const testsite::CsvFields whole = fields;
            fields = {};
            fields[0] = whole[0];
            fields[16] = whole[16];
        }
        csv += testsite::CsvLine(fields);
    }
    return csv;
}

// The calls an uninterrupted run makes: those of the outage left out.
std::vector<std::string> WithoutOutage(std::vector<std::string> calls) {
    std::erase_if(calls, [](const std::string& call) {
        return call.starts_with("outage wait") || call == "site answered";
    });
    return calls;
}

// Acts at exact points of the run: `atSpot` once `spots` spots are done, `atWait` at each outage
// wait (with its number).
void ActDuringTheRun(RecordingObserver& observer, std::size_t spots, std::function<void()> atSpot,
                     std::function<void(std::int32_t)> atWait = {}) {
    observer.onCall = [&observer, spots, atSpot, atWait,
                       done = std::size_t{0}](const std::string& call) mutable {
        if (call.starts_with("spot ") && ++done == spots)
            atSpot();
        if (atWait && call.starts_with("outage wait"))
            atWait(observer.outageWaits.back().number);
    };
}

class OutageRunTest : public ::testing::Test {
  protected:
    EngineSettings Settings(const std::string& host, const char* output = "out.csv") const {
        EngineSettings settings;
        settings.siteHost = host;
        settings.tempFile = dir / "tmp.dat";
        settings.outputPath = dir / output;
        settings.spotPause = 0ms;
        settings.retryWaits = {1ms, 1ms};
        settings.outage.waits = {5ms, 10ms, 20ms};
        settings.outage.limit = 1min;
        return settings;
    }
    static RunResult Run(const EngineSettings& settings, RecordingObserver& observer) {
        return CarryOutRun(settings, RunSelection(), observer, observer.stop);
    }
    std::string Csv() const { return ReadFileBytes(dir / "out.csv"); }

    TempFolder dir;
};

TEST_F(OutageRunTest, ASiteThatGoesAwayIsWaitedOutAndTheFileIsAnUninterruptedRunsBytes) {
    const std::size_t firstSearch =
        testsite::ExpectedSpotIds(DefaultSiteModel(), BuildQuery(0, 0)).size();
    ASSERT_GE(firstSearch, 4u);
    const struct {
        const char* name;
        std::size_t downAfterSpots;  // the site goes away after this many spots...
        std::int32_t backAtWait;     // ...and comes back during this wait
    } cases[] = {
        {"InTheMiddleOfASearch", 3, 3},
        // The next search's results page fails first; the pages after it (the next searches'
        // results pages) show the outage.
        {"BetweenTwoSearches", firstSearch, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsite::SiteWithOutages site;
        RecordingObserver uninterrupted;
        ASSERT_EQ(
            CarryOutRun(Settings(site.Host(), "whole.csv"), RunSelection(), uninterrupted, NoStop())
                .Outcome(),
            RunOutcome::RowsWritten);
        const std::vector<std::string> wholeRun = site.Targets();
        RecordingObserver observer;
        ActDuringTheRun(
            observer, c.downAfterSpots, [&] { site.TakeDown(); },
            [&](std::int32_t wait) {
                if (wait == c.backAtWait)
                    site.BringBack();
            });

        const RunResult result = Run(Settings(site.Host()), observer);

        EXPECT_EQ(result.Outcome(), RunOutcome::RowsWritten);
        EXPECT_TRUE(result.failures.empty()) << result.failures.front().url;
        EXPECT_EQ(Csv(), ReadFileBytes(dir / "whole.csv"));
        EXPECT_EQ(Csv(), ExpectedCsv(site.Host()));
        // The same facts in the same order, and each page asked for once while the site was
        // there: the refused tries never reached it.
        EXPECT_EQ(WithoutOutage(observer.calls), uninterrupted.calls);
        const std::vector<std::string> targets = site.Targets();
        EXPECT_EQ(
            std::vector<std::string>(targets.begin() + static_cast<std::ptrdiff_t>(wholeRun.size()),
                                     targets.end()),
            wholeRun);
        ASSERT_EQ(observer.outageWaits.size(), static_cast<std::size_t>(c.backAtWait));
        for (std::size_t i = 0; i < observer.outageWaits.size(); ++i) {
            EXPECT_EQ(observer.outageWaits[i].number, static_cast<std::int32_t>(i) + 1);
            EXPECT_EQ(observer.outageWaits[i].wait, Settings("").outage.waits[i]);
            EXPECT_EQ(observer.outageWaits[i].reason, "connection refused");
        }
        EXPECT_EQ(std::count(observer.calls.begin(), observer.calls.end(), "site answered"), 1);
    }
}

// The site does not come back: the run ends as unreachable when the outage has lasted the limit,
// with the rows before it and no failed row for the pages the outage took.
TEST_F(OutageRunTest, AnOutageLongerThanTheLimitEndsTheRunWithTheRowsSoFar) {
    for (const std::chrono::milliseconds limit : {0ms, 100ms}) {
        SCOPED_TRACE(limit.count());
        testsite::SiteWithOutages site;
        RecordingObserver observer;
        ActDuringTheRun(observer, 2, [&] { site.TakeDown(); });
        EngineSettings settings = Settings(site.Host());
        settings.outage.limit = limit;

        const RunResult result = Run(settings, observer);

        EXPECT_EQ(result.Outcome(), RunOutcome::SiteUnreachable);
        EXPECT_EQ(result.end, RunEnd::GaveUp);
        EXPECT_EQ(result.problem, (Problem{RunError::SiteAway, "connection refused"}));
        EXPECT_EQ(result.rowsWritten, 2);
        EXPECT_TRUE(result.failures.empty());
        const std::string whole = ExpectedCsv(site.Host());
        std::size_t end = 0;
        for (int line = 0; line < 3; ++line)
            end = whole.find("\r\n", end) + 2;
        EXPECT_EQ(Csv(), whole.substr(0, end));
        EXPECT_EQ(observer.outageWaits.empty(), limit == 0ms);
        for (const RunWait& wait : observer.outageWaits)
            EXPECT_LE(wait.lasted + wait.wait, limit);
    }
}

// While the site answers other pages, a page that fails is a failed page of its own, told and
// kept as a row with its code and URL; only gateway answers on several pages in a row are an
// outage, which ends when the site serves them again.
TEST_F(OutageRunTest, PagesThatFailOneByOneAreNoOutage) {
    const std::size_t lastSpot = SpotIds().size() - 1;
    const struct {
        const char* name;
        int status;  // 0: the connection closes before any answer
        std::vector<std::size_t> spots;
        bool outage;
    } cases[] = {
        {"OneReset", 0, {1}, false},
        {"TwoResetsInARow", 0, {1, 2}, false},
        {"Three500sInARow", 500, {1, 2, 3}, false},
        {"Three404sInARow", 404, {1, 2, 3}, false},
        // Nothing after it can show an outage: the last page fails on its own.
        {"TheRunsLastPage", 0, {lastSpot}, false},
        {"Three502sInARow", 502, {1, 2, 3}, true},
        {"Three503sInARow", 503, {1, 2, 3}, true},
        {"Three504sInARow", 504, {1, 2, 3}, true},
    };
    const std::vector<std::string> ids = SpotIds();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsite::SiteServer site;
        for (const std::size_t spot : c.spots) {
            if (c.status == 0)
                site.CloseWithoutResponse("/spot/" + ids[spot]);
            else
                site.ServeBody("/spot/" + ids[spot], "<h1>error</h1>", c.status);
        }
        RecordingObserver observer;
        ActDuringTheRun(
            observer, 0, [] {}, [&](std::int32_t) { site.ClearSetups(); });

        const RunResult result = Run(Settings(site.Host()), observer);

        EXPECT_EQ(observer.outageWaits.size(), c.outage ? 1u : 0u);
        EXPECT_EQ(result.failures.size(), c.outage ? 0u : c.spots.size());
        EXPECT_EQ(Csv(), ExpectedCsv(site.Host(), c.outage ? std::vector<std::size_t>{} : c.spots));
        EXPECT_EQ(result.Outcome(),
                  c.outage ? RunOutcome::RowsWritten : RunOutcome::RowsWithFailures);
    }
}

// A busy site that asks for a long wait gets it (up to the bound), and the wait is told; the
// page then gives its row as usual, and nothing counts as an outage.
TEST_F(OutageRunTest, AWaitABusySiteAsksForIsHonouredAndTold) {
    testsite::HostileServer site;
    const std::string busy = "/spot/" + SpotIds().at(1);
    site.Script(busy, {testsite::BusyAnswer(503, "3600"), testsite::SiteAnswer()});
    RecordingObserver observer;
    EngineSettings settings = Settings(site.Host());
    settings.retryWaits.retryAfterBound = 20ms;

    const RunResult result = Run(settings, observer);

    EXPECT_EQ(result.Outcome(), RunOutcome::RowsWritten);
    EXPECT_EQ(Csv(), ExpectedCsv(site.Host()));
    ASSERT_EQ(observer.busyWaits.size(), 1u);
    EXPECT_EQ(observer.busyWaits[0].reason, "HTTP 503");
    EXPECT_EQ(observer.busyWaits[0].wait, 20ms);
    EXPECT_TRUE(observer.outageWaits.empty());
    EXPECT_EQ(site.RequestsFor(busy), 2u);
    const auto told = std::find(observer.calls.begin(), observer.calls.end(), "busy wait");
    ASSERT_NE(told, observer.calls.end());
    EXPECT_EQ(*(told + 1), "spot 2") << "the wait is told before the spot's row";
}

// Cancel, a closed window or Ctrl-C ends an outage wait at once (an hour's wait would hold the
// test): the run ends as stopped with its rows.
TEST_F(OutageRunTest, AStopEndsAnOutageWait) {
    testsite::SiteWithOutages site;
    RecordingObserver observer;
    ActDuringTheRun(
        observer, 2, [&] { site.TakeDown(); }, [&](std::int32_t) { observer.stop.Raise(); });
    EngineSettings settings = Settings(site.Host());
    settings.outage.waits = {1h};

    const RunResult result = Run(settings, observer);

    EXPECT_EQ(result.Outcome(), RunOutcome::Stopped);
    EXPECT_EQ(result.rowsWritten, 2);
    EXPECT_TRUE(result.failures.empty());
    EXPECT_EQ(observer.outageWaits.size(), 1u);
}

}  // namespace
}  // namespace kestrova::test
