// A busy site's Retry-After: read in both of its forms, honoured between attempts up to a bound.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "download/download_retry.h"
#include "download/retry_after.h"
#include "tests/support/delayed_stop.h"
#include "tests/support/observers.h"
#include "tests/support/temp_folder.h"
#include "testsite/hostile_server.h"

namespace kestrova::test {
namespace {

using namespace std::chrono_literals;
using std::chrono::seconds;
using std::chrono::system_clock;

// Sun, 06 Nov 1994 08:49:37 GMT
const system_clock::time_point kDate = system_clock::time_point(seconds(784'111'777));

TEST(RetryAfter, IsSecondsOrAnHttpDateInAnyOfItsThreeForms) {
    const struct {
        const char* value;
        system_clock::time_point now;
        std::optional<seconds> wait;
    } cases[] = {
        {"120", kDate, seconds(120)},
        {" 7 ", kDate, seconds(7)},
        {"0", kDate, seconds(0)},
        {"99999999999999", kDate, seconds(1'000'000'000)},
        {"Sun, 06 Nov 1994 08:49:37 GMT", kDate - 10s, seconds(10)},
        {"Sun, 06 Nov 1994 08:49:37 GMT", kDate - 1500ms, seconds(2)},
        {"Sunday, 06-Nov-94 08:49:37 GMT", kDate - 10s, seconds(10)},
        {"Sun Nov  6 08:49:37 1994", kDate - 10s, seconds(10)},
        {"Sun, 06 Nov 1994 08:49:37 GMT", kDate + 1h, seconds(0)},  // already past
        {"", kDate, std::nullopt},
        {"-5", kDate, std::nullopt},
        {"1.5", kDate, std::nullopt},
        {"soon", kDate, std::nullopt},
        {"Sun, 06 Nov 1994 08:49:37 PST", kDate, std::nullopt},
        {"Sun, 31 Feb 1994 08:49:37 GMT", kDate, std::nullopt},
        {"Sun, 06 Nov 1994 25:49:37 GMT", kDate, std::nullopt},
        {"Sun, 06 Nov 1994 08:49:37 GMT trailing", kDate, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RetryAfterDelay(c.value, c.now), c.wait) << c.value;
}

DownloadResult Busy(int status, std::string retryAfter) {
    DownloadResult result{DownloadStatus::Failed, true, status, "HTTP " + std::to_string(status)};
    result.retryAfter = std::move(retryAfter);
    return result;
}

// Only a 429 or 503 names its wait; the bound keeps a run from waiting on a site for too long.
TEST(RetryAfter, ReplacesTheScheduledWaitUpToTheBound) {
    const RetryWaits waits{1s, 2s, 120s};
    const struct {
        DownloadResult failed;
        std::chrono::milliseconds wait;
    } cases[] = {
        {Busy(503, "30"), 30s},
        {Busy(429, "30"), 30s},
        {Busy(503, "0"), 0s},
        {Busy(503, "600"), 120s},
        {Busy(503, "Sun, 06 Nov 1994 08:50:37 GMT"), 60s},
        {Busy(500, "30"), 1s},
        {Busy(503, "bogus"), 1s},
        {Busy(503, ""), 1s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WaitBeforeRetry(c.failed, 1s, waits, kDate), c.wait) << c.failed.retryAfter;
}

// Against a site on loopback, with scheduled waits of an hour: only the site's Retry-After can
// bring the next attempt sooner (a stop after a minute turns a wait that was not shortened into
// a failed case instead of a stuck test).
TEST(RetryAfter, TheNextAttemptComesWhenTheSiteAsks) {
    const std::string inThePast = "Sun, 06 Nov 1994 08:49:37 GMT";
    const struct {
        const char* name;
        std::vector<testsite::HostileScript> answers;
    } cases[] = {
        {"SecondsFrom503", {testsite::BusyAnswer(503, "0"), testsite::BusyAnswer(503, "1")}},
        {"DateFrom429", {testsite::BusyAnswer(429, inThePast), testsite::BusyAnswer(429, "0")}},
        {"BeyondTheBound", {testsite::BusyAnswer(503, "3600"), testsite::BusyAnswer(503, "3600")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsite::HostileServer site;
        std::vector<testsite::HostileScript> answers = c.answers;
        answers.push_back(testsite::PlainAnswer(200, "<h1>page</h1>"));
        site.Script("/page", answers);
        TempFolder dir;
        DelayedStop giveUp(1min);
        const DownloadRequest request{site.Url("/page"), "", {}};

        const DownloadResult result =
            DownloadWithRetries(request, dir / "page.html", giveUp.stop, RetryWaits{1h, 1h, 50ms});

        EXPECT_EQ(result.status, DownloadStatus::Complete) << result.reason;
        EXPECT_EQ(site.RequestsFor("/page"), 3u);
        EXPECT_EQ(ReadFileBytes(dir / "page.html"), "<h1>page</h1>");
    }
}

// A wait the site made longer than the scheduled one is told before it begins; the scheduled
// waits are not.
TEST(RetryAfter, ALongerWaitTheSiteAsksForIsTold) {
    testsite::HostileServer site;
    site.Script("/page", {testsite::BusyAnswer(503, "3600"), testsite::BusyAnswer(503, "0"),
                          testsite::PlainAnswer(200, "<h1>page</h1>")});
    TempFolder dir;
    std::vector<std::pair<int, std::chrono::milliseconds>> told;
    const DownloadRequest request{site.Url("/page"), "", {}};

    const DownloadResult result =
        DownloadWithRetries(request, dir / "page.html", NoStop(), RetryWaits{1ms, 1ms, 30ms},
                            [&](const DownloadResult& answer, std::chrono::milliseconds wait) {
                                told.emplace_back(answer.httpStatus, wait);
                            });

    EXPECT_EQ(result.status, DownloadStatus::Complete) << result.reason;
    EXPECT_EQ(told, (std::vector<std::pair<int, std::chrono::milliseconds>>{{503, 30ms}}));
}

}  // namespace
}  // namespace kestrova::test
