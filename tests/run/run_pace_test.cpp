// How far a run has come and how long the rest should take; when an outage waits and when it
// gives up. Time is given, not taken, so each case is exact.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <vector>

#include "run/outage.h"
#include "run/request_cadence.h"
#include "run/run_pace.h"

namespace kestrova::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

const Clock::time_point kStart{};

// Four searches, each page 1 s; the first lists 10 spots, each 2 s.
TEST(RunPace, EstimatesFromThePaceAndTheCountsSoFar) {
    RunPace pace(kStart, 4);
    EXPECT_EQ(pace.Progress(kStart).timeLeft, std::nullopt) << "no page read yet";

    pace.SearchStarted(kStart);
    pace.SearchListed(kStart + 1s, 10);
    RunProgress progress = pace.Progress(kStart + 1s);
    EXPECT_EQ(progress.spotsKnown, 10);
    EXPECT_EQ(progress.searchesRead, 1);
    EXPECT_EQ(progress.timeLeft, std::nullopt) << "no spot done yet: no pace";

    for (int spot = 0; spot < 4; ++spot)
        pace.SpotFetched();
    progress = pace.Progress(kStart + 9s);
    EXPECT_EQ(progress.spotsDone, 4);
    EXPECT_EQ(progress.elapsed, 9s);
    // 6 spots of this search, then 3 searches of 1 s and 10 spots each: 12 s + 3 × 21 s.
    EXPECT_EQ(progress.timeLeft, milliseconds(75'000));

    // An outage of 60 s is no part of the pace.
    pace.Paused(60s);
    EXPECT_EQ(pace.Progress(kStart + 69s).timeLeft, milliseconds(75'000));
}

// A resumed run: rows taken from the journal take no time, so only fetched spots set the pace.
TEST(RunPace, RowsTakenFromTheJournalAreNoPartOfThePace) {
    RunPace pace(kStart, 4);
    pace.SearchStarted(kStart);
    pace.SearchListed(kStart + 1s, 10);
    for (int spot = 0; spot < 10; ++spot)
        pace.SpotTaken();
    EXPECT_EQ(pace.Progress(kStart + 1s).timeLeft, std::nullopt) << "every spot known taken";
    pace.SearchStarted(kStart + 1s);
    pace.SearchListed(kStart + 2s, 10);
    EXPECT_EQ(pace.Progress(kStart + 2s).timeLeft, std::nullopt) << "no spot fetched yet";
    EXPECT_EQ(pace.Progress(kStart + 2s).spotsDone, 10);
    for (int spot = 0; spot < 2; ++spot)
        pace.SpotFetched();
    // 8 spots of this search at 2 s, then 2 searches of 1 s and 10 spots each: 16 s + 2 × 21 s.
    EXPECT_EQ(pace.Progress(kStart + 6s).timeLeft, milliseconds(58'000));
}

TEST(RunPace, SearchesWithoutHitsAloneGiveAnEstimateToo) {
    RunPace pace(kStart, 3);
    pace.SearchStarted(kStart);
    pace.SearchListed(kStart + 2s, 0);
    const RunProgress progress = pace.Progress(kStart + 2s);
    EXPECT_EQ(progress.spotsKnown, 0);
    EXPECT_EQ(progress.timeLeft, milliseconds(4'000));
}

// The next request goes 500 ms after a page's request began, or as long after its answer as
// the answer took, whichever is later; a page without an answer has the whole pause after it.
TEST(RequestCadence, ThePauseCountsFromTheRequestAndASlowAnswerGetsItsOwnTime) {
    const struct {
        milliseconds answer;
        bool answered;
        milliseconds next;  // from the request's start
    } cases[] = {
        {0ms, true, 500ms},    {10ms, true, 500ms},    {200ms, true, 500ms}, {250ms, true, 500ms},
        {300ms, true, 600ms},  {700ms, true, 1400ms},  {5000ms, true, 10s},  {0ms, false, 500ms},
        {200ms, false, 700ms}, {30s, false, 30'500ms},
    };
    for (const auto& c : cases) {
        const PageTiming page{kStart, kStart + c.answer, c.answered};
        EXPECT_EQ(NextRequestAt(page, 500ms), kStart + c.next) << c.answer.count();
    }
}

// The waits grow, the last one repeats, and the last of all ends at the limit.
TEST(OutageClock, WaitsGrowAndEndAtTheLimit) {
    OutageRule rule;
    rule.waits = {30s, 60s, 120s, 300s};
    rule.limit = 30min;
    OutageClock outage(rule);
    EXPECT_FALSE(outage.Running());
    outage.Begin(kStart);
    outage.Begin(kStart + 5s);  // already running: the outage began at its first page
    EXPECT_TRUE(outage.Running());

    std::vector<milliseconds> waits;
    Clock::time_point now = kStart + 10s;
    while (const std::optional<milliseconds> wait = outage.NextWait(now)) {
        waits.push_back(*wait);
        now += *wait + 1s;  // the wait, and a try that fails again
    }
    const std::vector<milliseconds> expected = {30s, 60s, 120s, 300s, 300s, 300s, 300s, 300s, 72s};
    EXPECT_EQ(waits, expected);
    EXPECT_EQ(outage.WaitsSoFar(), 9);
    EXPECT_EQ(outage.Lasted(now), 30min + 1s);

    EXPECT_EQ(outage.End(kStart + 20min), 20min);
    EXPECT_FALSE(outage.Running());
    outage.Begin(kStart + 21min);
    EXPECT_EQ(outage.NextWait(kStart + 21min), milliseconds(30s)) << "a new outage starts over";
}

TEST(OutageClock, ALimitOfZeroGivesUpAtOnce) {
    OutageRule rule;
    rule.limit = 0s;
    OutageClock outage(rule);
    outage.Begin(kStart);
    EXPECT_EQ(outage.NextWait(kStart), std::nullopt);
}

TEST(OutageFailure, OnlyAnUnreachableSiteOrAGatewayAnswerCounts) {
    const struct {
        DownloadResult result;
        bool outage;
    } cases[] = {
        {{DownloadStatus::Failed, true, 0, "connection refused"}, true},
        {{DownloadStatus::Failed, true, 0, "host name not found"}, true},
        {{DownloadStatus::Failed, true, 200, "cut off after 1,800 bytes"}, true},
        {{DownloadStatus::Failed, true, 502, "HTTP 502"}, true},
        {{DownloadStatus::Failed, true, 503, "HTTP 503"}, true},
        {{DownloadStatus::Failed, true, 504, "HTTP 504"}, true},
        {{DownloadStatus::Failed, true, 500, "HTTP 500"}, false},
        {{DownloadStatus::Failed, true, 429, "HTTP 429"}, false},
        {{DownloadStatus::Failed, true, 408, "HTTP 408"}, false},
        {{DownloadStatus::Failed, false, 404, "HTTP 404"}, false},
        {{DownloadStatus::Failed, false, 0, "too many redirects"}, false},
        {{DownloadStatus::Stopped, false, 0, "stopped"}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsOutageFailure(c.result), c.outage) << c.result.reason;
}

}  // namespace
}  // namespace kestrova::test
