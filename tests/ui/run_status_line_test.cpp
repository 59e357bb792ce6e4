// The status line the window writes from the engine's progress, and when it changes.
#include "ui/run_status_line.h"

#include <gtest/gtest.h>

#include <QString>
#include <chrono>
#include <ctime>
#include <vector>

#include "ui/window_text.h"

namespace kestrova::test {
namespace {

// Each case starts with a fresh RunStatusLine and gives it the facts of one search in order: the
// start, the hit count, then one fact per spot. A start on its own must return no line. Everything
// returned later is collected and compared as a whole, so a line too many fails just like a
// missing one.
TEST(RunStatusLineTest, NamesTheSearchAndCountsItsSpots) {
    const SearchStart hokkaido{1, 3, "北海道", "01", "代理店", "01"};
    const struct {
        SearchStart search;
        std::int32_t hits;
        std::int32_t spots;
        std::vector<const char*> lines;  // shown in turn
    } cases[] = {
        {hokkaido,
         3,
         3,
         {"北海道 - 代理店 取得中 1/3件", "北海道 - 代理店 取得中 2/3件",
          "北海道 - 代理店 取得中 3/3件"}},
        {hokkaido, 1004, 1, {"北海道 - 代理店 取得中 1/1004件"}},
        // No hits (or no page): the line comes with the count, as no spot follows.
        {hokkaido, 0, 0, {"北海道 - 代理店 取得中 0/0件"}},
        {SearchStart{}, 0, 0, {"全都道府県 - 全分類 取得中 0/0件"}},
        {hokkaido, -3, 0, {"北海道 - 代理店 取得中 0/-3件"}},
        // Hits stated but no spot linked: the line stays as it was.
        {hokkaido, 5, 0, {}},
    };
    // With 3 hits and 3 spots the count must stay silent: a line from it would make four entries
    // against the three expected. With 0 hits the loop below doesn't run, so the single expected
    // entry can only come from the count.
    for (const auto& c : cases) {
        RunStatusLine status;
        RunSnapshot run;
        run.search = c.search;
        EXPECT_FALSE(status.Line(RunFact::SearchStarted, run));
        std::vector<QString> shown;
        run.counted = true;
        run.hits = c.hits;
        if (const std::optional<QString> line = status.Line(RunFact::HitsCounted, run)) {
            shown.push_back(*line);
        }
        // The loop counts in the snapshot's own field, so the first spot is reported with
        // spotsDone at 1, as in "1/3件".
        for (run.spotsDone = 1; run.spotsDone <= c.spots; ++run.spotsDone) {
            // A spot that yields no line is recorded as an empty string, which matches no expected
            // line, so it can't go unnoticed.
            shown.push_back(status.Line(RunFact::SpotDone, run).value_or(QString()));
        }
        std::vector<QString> expected;
        for (const char* line : c.lines) {
            expected.push_back(QString::fromUtf8(line));
        }
        EXPECT_EQ(shown, expected) << c.hits;
    }
}

// While the run waits for the site (away, or busy): when it tries again, in local time; once the
// site answers, the line from before the wait comes back.
TEST(RunStatusLineTest, TellsTheNextTryDuringAWaitAndComesBackAfterIt) {
    // The expected clock text is made with localtime from the same instant, so the test holds in
    // whatever time zone it runs.
    const std::time_t nextTry = 1'767'225'930;
    char clock[16] = {};
    std::strftime(clock, sizeof clock, "%H:%M:%S", std::localtime(&nextTry));
    const RunWait outage{.kind = RunWait::Kind::Outage,
                         .nextTry = std::chrono::system_clock::from_time_t(nextTry)};
    // Only the kind differs between the two waits, so the different wording must come from it.
    RunWait busy = outage;
    busy.kind = RunWait::Kind::Busy;
    EXPECT_EQ(words::WaitStatus(outage), QString::fromUtf8("サイトに接続できません。次の再試行 ") +
                                             QString::fromLatin1(clock));
    EXPECT_EQ(words::WaitStatus(busy), QString::fromUtf8("サイトが混雑しています。次の再試行 ") +
                                           QString::fromLatin1(clock));

    RunStatusLine status;
    EXPECT_EQ(status.Shown(), words::StartStatus());
    RunSnapshot run;
    run.search = {1, 3, "北海道", "01", "代理店", "01"};
    run.counted = true;
    run.hits = 4;
    run.spotsDone = 2;
    // The returned line is dropped on purpose: Shown() has to remember it for the time after the
    // wait.
    status.Line(RunFact::SpotDone, run);
    EXPECT_EQ(status.Shown(), QString::fromUtf8("北海道 - 代理店 取得中 2/4件"));
    run.wait = outage;
    EXPECT_EQ(status.Line(RunFact::OutageWait, run), words::WaitStatus(outage));
    // The wait is cleared while the counts stay at 2 of 4, so the earlier line has to come back
    // without a new spot.
    run.wait.reset();
    EXPECT_EQ(status.Line(RunFact::SiteAnswered, run),
              QString::fromUtf8("北海道 - 代理店 取得中 2/4件"));
}

TEST(TimeLeftTextTest, TellsSpotsElapsedTimeAndTheEstimate) {
    using std::chrono::milliseconds;
    using std::chrono::minutes;
    using std::chrono::seconds;
    // The cases fix the rounding: 900 ms elapsed is cut to 0秒, while 11 minutes and 1 ms left is
    // raised to 約12分. Minutes and seconds after a larger unit take two digits, so 62 minutes 5
    // seconds reads 1時間02分05秒. Without an estimate the text says 計算中.
    const struct {
        RunProgress progress;
        const char* text;
    } cases[] = {
        {{.spotsDone = 0, .spotsKnown = 0, .elapsed = milliseconds(900)},
         "取得済み 0件（判明分 0件中）\n経過時間 0秒\n残り時間 計算中"},
        {{.spotsDone = 120, .spotsKnown = 480, .elapsed = seconds(250), .timeLeft = seconds(40)},
         "取得済み 120件（判明分 480件中）\n経過時間 4分10秒\n残り時間 約40秒"},
        {{.spotsDone = 1,
          .spotsKnown = 9,
          .elapsed = minutes(62) + seconds(5),
          .timeLeft = minutes(11) + milliseconds(1)},
         "取得済み 1件（判明分 9件中）\n経過時間 1時間02分05秒\n残り時間 約12分"},
        {{.spotsDone = 1, .spotsKnown = 9, .elapsed = seconds(1), .timeLeft = minutes(125)},
         "取得済み 1件（判明分 9件中）\n経過時間 1秒\n残り時間 約2時間05分"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(words::TimeLeftText(c.progress), QString::fromUtf8(c.text));
    }
}

}  // namespace
}  // namespace kestrova::test
