#include "cli/terminal_observer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "tests/support/scoped_env.h"

namespace kestrova::test {
namespace {

using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;

TEST(ProgressLine, FillsBySearchesAndTheSpotsOfTheCurrentOneAndFitsTheTerminal) {
    const std::string status = "東京都 - 代理店 取得中 2/4件";  // 29 columns wide
    const std::string pace = "6/40 entries, 0:12 elapsed";      // 26 columns
    struct Case {
        std::int32_t steps, total, done, hits;
        std::string status, pace;
        int columns;
        std::string line;
    } cases[] = {
        {1, 4, 0, 0, "", "", 80, "[--------------------] 1/4"},
        {3, 4, 2, 4, status, "", 80, "[############--------] 3/4  " + status},
        {4, 4, 4, 4, status, "", 80, "[####################] 4/4  " + status},
        {1, 1, 9, 0, status, "", 80, "[--------------------] 1/1  " + status},
        {3, 4, 2, 4, status, "", 56, status},
        {3, 4, 2, 4, status, "", 20, "[############--------] 3/4"},
        // The pace goes first when the line is too wide, then the bar.
        {3, 4, 2, 4, status, pace, 90, "[############--------] 3/4  " + status + "  " + pace},
        {3, 4, 2, 4, status, pace, 80, "[############--------] 3/4  " + status},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgressLine(c.steps, c.total, c.done, c.hits, c.status, c.pace, c.columns),
                  c.line);
}

TEST(PaceText, TellsSpotsOfThoseKnownTheTimeSinceTheStartAndTheEstimate) {
    const struct {
        RunProgress progress;
        const char* text;
    } cases[] = {
        {{.spotsDone = 0, .spotsKnown = 0, .elapsed = milliseconds(400)},
         "0/0 entries, 0:00 elapsed"},
        {{.spotsDone = 12, .spotsKnown = 40, .elapsed = seconds(250), .timeLeft = seconds(40)},
         "12/40 entries, 4:10 elapsed, about 40 s left"},
        {{.spotsDone = 120,
          .spotsKnown = 480,
          .elapsed = minutes(64) + seconds(5),
          .timeLeft = minutes(11) + milliseconds(1)},
         "120/480 entries, 1:04:05 elapsed, about 12 min left"},
        {{.spotsDone = 1, .spotsKnown = 9000, .elapsed = seconds(1), .timeLeft = minutes(125)},
         "1/9000 entries, 0:01 elapsed, about 2 h 05 min left"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PaceText(c.progress), c.text);
}

TEST(TerminalObserverLines, TellShortPagesAndOutageWaitsWithTheLocalTimeOfTheNextTry) {
    const ScopedEnv utc("TZ", "UTC");
    tzset();
    EXPECT_EQ(ShortPageLine({"http://site/search?q", PageKind::Search, 12, 10}),
              "kestrova-fetch: the results page states 12 hits but links 10 entry pages, 2 "
              "missing: http://site/search?q");
    EXPECT_EQ(ShortPageLine({"http://site/search?q", PageKind::Search, 1234, 30, 3}),
              "kestrova-fetch: the search's 3 results pages state 1234 hits but links 30 entry "
              "pages, 1204 missing: http://site/search?q");
    EXPECT_EQ(ShortPageLine({"http://site/spot/7", PageKind::Spot}),
              "kestrova-fetch: not an entry page (no name, no labelled row), its row has only the "
              "code and the URL: http://site/spot/7");
    RunWait wait;
    wait.reason = "connection refused";
    wait.wait = minutes(2);
    wait.nextTry = std::chrono::system_clock::time_point(seconds(1'767'225'930));  // 00:05:30 UTC
    EXPECT_EQ(WaitLine(wait),
              "kestrova-fetch: the site cannot be reached (connection refused); waiting 2 min, "
              "next try at 00:05:30");
    wait.wait = seconds(200);
    EXPECT_NE(WaitLine(wait).find("waiting 3 min 20 s,"), std::string::npos);
    EXPECT_EQ(WaitLine({.kind = RunWait::Kind::Busy,
                        .reason = "HTTP 503",
                        .wait = minutes(2),
                        .nextTry = wait.nextTry}),
              "kestrova-fetch: the site is busy (HTTP 503) and asks for a wait; waiting 2 min, "
              "next try at 00:05:30");
}

SearchStart Search(std::int32_t number, std::int32_t total, const char* prefecture,
                   const char* category) {
    return {number, total, prefecture, "01", category, "01"};
}

// What the observer wrote to its stream for a script of the engine's facts.
std::string Written(bool quiet, int barColumns, const std::function<void(RunObserver&)>& script) {
    std::FILE* stream = std::tmpfile();
    TerminalObserver observer(stream, quiet, barColumns);
    script(observer);
    // Finish has to come before the read, so that whatever it writes is part of the text.
    observer.Finish();
    // The buffer caps what is compared at 4096 bytes; a script that writes more would be cut
    // there. Resizing to the count fread returns drops the unused zero bytes.
    std::string text(4096, '\0');
    std::rewind(stream);
    text.resize(std::fread(text.data(), 1, text.size(), stream));
    std::fclose(stream);
    return text;
}

// The progress the engine tells after a count and after each spot.
RunProgress Progress(std::int64_t done, std::int64_t known) {
    // Elapsed time is made from the spot count, one second each, so the pace text is the same on
    // every run: 2 spots done read 0:02.
    return {.spotsDone = done, .spotsKnown = known, .elapsed = seconds(done)};
}

// The snapshots the engine tells, fact by fact.
class Facts {
  public:
    explicit Facts(RunObserver& observer) : observer_(observer) {}
    void SearchStarted(const SearchStart& search) {
        run_.search = search;
        run_.counted = false;
        run_.hits = 0;
        run_.spotsDone = 0;
        Tell(RunFact::SearchStarted);
    }
    void HitsCounted(std::int32_t hits, const RunProgress& progress) {
        run_.counted = true;
        run_.hits = hits;
        run_.progress = progress;
        Tell(RunFact::HitsCounted);
    }
    void SpotDone(std::int32_t done, const RunProgress& progress) {
        run_.spotsDone = done;
        run_.progress = progress;
        Tell(RunFact::SpotDone);
    }
    void OutageWait(const RunWait& wait) {
        run_.wait = wait;
        Tell(RunFact::OutageWait);
    }
    void SiteAnswered(std::chrono::milliseconds lasted) {
        run_.outageLasted = lasted;
        Tell(RunFact::SiteAnswered);
    }

  private:
    void Tell(RunFact fact) {
        if (fact != RunFact::OutageWait)
            run_.wait.reset();
        observer_.Progressed(fact, run_);
    }
    RunObserver& observer_;
    RunSnapshot run_;
};

// A failed search, then one with two spots and a failed spot page, then a short one, then an
// outage ridden out.
std::string Written(bool quiet, int barColumns) {
    return Written(quiet, barColumns, [](RunObserver& observer) {
        Facts facts(observer);
        facts.SearchStarted(Search(1, 3, "北海道", "代理店"));
        observer.PageFailed({"http://site/search", PageKind::Search, "HTTP 503"});
        facts.HitsCounted(0, Progress(0, 0));
        facts.SearchStarted(Search(2, 3, "北海道", "事故連絡先"));
        facts.HitsCounted(2, Progress(0, 2));
        observer.PageFailed({"http://site/spot/9", PageKind::Spot, "connection refused"});
        facts.SpotDone(1, Progress(1, 2));
        facts.SpotDone(2, Progress(2, 2));
        facts.SearchStarted(Search(3, 3, "北海道", "その他"));
        facts.HitsCounted(5, Progress(2, 2));
        observer.PageShort({"http://site/search3", PageKind::Search, 5, 0});
        facts.OutageWait({.reason = "connection refused",
                          .number = 1,
                          .wait = seconds(30),
                          .lasted = seconds(4)});
        facts.SiteAnswered(seconds(34));
    });
}

TEST(TerminalObserver, PagesAndOutagesAlwaysGetTheirOwnLineAndALogGetsOneLinePerSearch) {
    const ScopedEnv utc("TZ", "UTC");
    tzset();
    const std::string searchFailed =
        "kestrova-fetch: could not fetch search page http://site/search: HTTP 503\n";
    const std::string spotFailed =
        "kestrova-fetch: could not fetch entry page http://site/spot/9: connection refused\n";
    const std::string shortSearch =
        "kestrova-fetch: the results page states 5 hits but links 0 entry pages, 5 missing: "
        "http://site/search3\n";
    const std::string outage =
        "kestrova-fetch: the site cannot be reached (connection refused); waiting 30 s, next try "
        "at 00:00:00\nkestrova-fetch: the site answers again after 34 s; the run goes on\n";
    // Each search's line comes with its count, before its spots' lines; one whose page links
    // no spot gets its line too.
    EXPECT_EQ(Written(false, 0),
              searchFailed + "[1/3] 北海道 - 代理店 0件  0/0 entries, 0:00 elapsed\n" +
                  "[2/3] 北海道 - 事故連絡先 2件  0/2 entries, 0:00 elapsed\n" + spotFailed +
                  "[3/3] 北海道 - その他 5件  2/2 entries, 0:02 elapsed\n" + shortSearch + outage);
    EXPECT_EQ(Written(true, 0), searchFailed + spotFailed + shortSearch + outage);
    EXPECT_EQ(Written(true, 80), searchFailed + spotFailed + shortSearch + outage);
    // In a terminal a message takes the bar's line, and the bar comes back below it.
    const std::string bar = Written(false, 100);
    EXPECT_NE(bar.find("\r\x1b[K" + spotFailed), std::string::npos) << bar;
    EXPECT_NE(bar.find("\r\x1b[K" + shortSearch), std::string::npos) << bar;
    EXPECT_EQ(bar.substr(bar.size() - 1), "\n");
    EXPECT_NE(bar.find("\r\x1b[K[--------------------] 1/3\r\x1b[K" + searchFailed),
              std::string::npos)
        << bar;
    EXPECT_NE(bar.find("\r\x1b[K[#############-------] 2/3  北海道 - 事故連絡先 取得中 2/2件  "
                       "2/2 entries, 0:02 elapsed\r"),
              std::string::npos)
        << bar;
}

}  // namespace
}  // namespace kestrova::test
