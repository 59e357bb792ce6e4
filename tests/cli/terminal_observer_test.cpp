#include "cli/terminal_observer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <string>

namespace kestrova::test {
namespace {

TEST(ProgressLine, FillsBySearchesAndTheSpotsOfTheCurrentOneAndFitsTheTerminal) {
    const std::string status = "東京都 - 代理店 取得中 2/4件";  // 29 columns wide
    struct Case {
        std::int32_t steps, total, done, hits;
        std::string status;
        int columns;
        std::string line;
    } cases[] = {
        {1, 4, 0, 0, "", 80, "[--------------------] 1/4"},
        {3, 4, 2, 4, status, 80, "[############--------] 3/4  " + status},
        {4, 4, 4, 4, status, 80, "[####################] 4/4  " + status},
        {1, 1, 9, 0, status, 80, "[--------------------] 1/1  " + status},
        {3, 4, 2, 4, status, 56, status},
        {3, 4, 2, 4, status, 20, "[############--------] 3/4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgressLine(c.steps, c.total, c.done, c.hits, c.status, c.columns), c.line);
}

}  // namespace

namespace {

SearchStart Search(std::int32_t number, std::int32_t total, const char* prefecture,
                   const char* category) {
    return {number, total, prefecture, "01", category, "01"};
}

// What the observer wrote to its stream for a script of the engine's facts.
std::string Written(bool quiet, int barColumns, const std::function<void(RunObserver&)>& script) {
    std::FILE* stream = std::tmpfile();
    const volatile std::sig_atomic_t noStop = 0;
    TerminalObserver observer(noStop, stream, quiet, barColumns);
    script(observer);
    observer.Finish();
    std::string text(4096, '\0');
    std::rewind(stream);
    text.resize(std::fread(text.data(), 1, text.size(), stream));
    std::fclose(stream);
    return text;
}

// A failed search, then one with two spots, then a failed spot page.
std::string Written(bool quiet, int barColumns) {
    return Written(quiet, barColumns, [](RunObserver& observer) {
        observer.SearchStarted(Search(1, 2, "北海道", "代理店"));
        observer.PageFailed({"http://site/search", PageKind::Search, "HTTP 503"});
        observer.HitsCounted(0);
        observer.SearchStarted(Search(2, 2, "北海道", "事故連絡先"));
        observer.HitsCounted(2);
        observer.SpotDone(1);
        observer.SpotDone(2);
        observer.PageFailed({"http://site/spot/9", PageKind::Spot, "connection refused"});
    });
}

TEST(TerminalObserver, FailedPagesAlwaysGetTheirOwnLineAndALogGetsOneLinePerSearch) {
    const std::string searchFailed =
        "kestrova-fetch: could not fetch search page http://site/search: HTTP 503\n";
    const std::string spotFailed =
        "kestrova-fetch: could not fetch entry page http://site/spot/9: connection refused\n";
    EXPECT_EQ(Written(false, 0), searchFailed + "[1/2] 北海道 - 代理店 0件\n" +
                                     "[2/2] 北海道 - 事故連絡先 2件\n" + spotFailed);
    EXPECT_EQ(Written(true, 0), searchFailed + spotFailed);
    EXPECT_EQ(Written(true, 80), searchFailed + spotFailed);
    // In a terminal the message takes the bar's line, and the bar comes back below it.
    const std::string bar = Written(false, 80);
    EXPECT_NE(bar.find("\r\x1b[K" + spotFailed), std::string::npos) << bar;
    EXPECT_EQ(bar.substr(bar.size() - 1), "\n");
    EXPECT_NE(bar.find("\r\x1b[K[--------------------] 1/2\r\x1b[K" + searchFailed),
              std::string::npos)
        << bar;
    EXPECT_NE(bar.find("\r\x1b[K[####################] 2/2  北海道 - 事故連絡先 取得中 2/2件\r"),
              std::string::npos)
        << bar;
}

// A spot page fails before it is done: its search's line still comes first.
TEST(TerminalObserver, ALogTellsASearchBeforeTheFailuresOfItsSpots) {
    const std::string written = Written(false, 0, [](RunObserver& observer) {
        observer.SearchStarted(Search(1, 1, "東京都", "代理店"));
        observer.HitsCounted(2);
        observer.PageFailed({"http://site/spot/9", PageKind::Spot, "HTTP 500"});
        observer.SpotDone(1);
        observer.SpotDone(2);
    });
    EXPECT_EQ(written,
              "[1/1] 東京都 - 代理店 2件\n"
              "kestrova-fetch: could not fetch entry page http://site/spot/9: HTTP 500\n");
}

// A search's log line comes once its hit count is known: at once when no spot follows, with the
// first spot otherwise; a page that states hits but links no spot gets none.
TEST(TerminalObserver, ALogLineNamesTheSearchOnceItsCountIsKnown) {
    const struct {
        SearchStart search;
        std::int32_t hits;
        std::int32_t spots;
        std::string line;
    } cases[] = {
        {Search(3, 10, "東京都", "代理店"), 0, 0, "[3/10] 東京都 - 代理店 0件\n"},
        {SearchStart{}, 0, 0, "[1/1] 全都道府県 - 全分類 0件\n"},
        {Search(3, 10, "東京都", "代理店"), 5, 2, "[3/10] 東京都 - 代理店 5件\n"},
        {Search(3, 10, "東京都", "代理店"), 5, 0, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Written(false, 0,
                          [&](RunObserver& observer) {
                              observer.SearchStarted(c.search);
                              observer.HitsCounted(c.hits);
                              for (std::int32_t done = 1; done <= c.spots; ++done)
                                  observer.SpotDone(done);
                          }),
                  c.line);
    }
}

}  // namespace
}  // namespace kestrova::test
