#include "cli/terminal_observer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "common/cp932.h"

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

// What the observer wrote to its stream, for a script of engine calls.
std::string Written(bool quiet, int barColumns) {
    std::FILE* stream = std::tmpfile();
    const volatile std::sig_atomic_t noStop = 0;
    TerminalObserver observer(noStop, stream, quiet, barColumns);
    observer.ProgressInit(2);
    observer.ProgressStep();
    observer.PageFailed({"http://site/search", PageKind::Search, "HTTP 503"});
    observer.SpotCounts(0, 0);
    observer.ShowCount(Utf8ToCp932("北海道 - 代理店 取得中 0/0件"));
    observer.ProgressStep();
    for (std::int32_t done = 1; done <= 2; ++done) {
        observer.SpotCounts(done, 2);
        observer.ShowCount(
            Utf8ToCp932("北海道 - 事故連絡先 取得中 " + std::to_string(done) + "/2件"));
    }
    observer.PageFailed({"http://site/spot/9", PageKind::Spot, "connection refused"});
    observer.Finish();
    std::string text(4096, '\0');
    std::rewind(stream);
    text.resize(std::fread(text.data(), 1, text.size(), stream));
    std::fclose(stream);
    return text;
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
}

}  // namespace
}  // namespace kestrova::test
