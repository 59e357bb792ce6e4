// A busy site's Retry-After: read in both of its forms, honoured between attempts up to a bound.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <iomanip>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "download/download.h"
#include "download/download_retry.h"
#include "tests/support/delayed_stop.h"
#include "tests/support/observers.h"
#include "tests/support/temp_folder.h"
#include "testsite/hostile_server.h"

namespace kestrova::test {
namespace {

using namespace std::chrono_literals;
using std::chrono::seconds;
using std::chrono::system_clock;

// An HTTP date `offset` from now, in one of the three forms HTTP allows.
std::string HttpDate(std::chrono::seconds offset, const char* format) {
    const std::time_t when = system_clock::to_time_t(system_clock::now() + offset);
    std::tm parts{};
    gmtime_r(&when, &parts);
    std::ostringstream text;
    text << std::put_time(&parts, format);
    return text.str();
}

// libcurl reads the header; the download gives the wait it names, from seconds or a date.
TEST(RetryAfter, IsSecondsOrAnHttpDateInAnyOfItsThreeForms) {
    const char* kDateForms[] = {"%a, %d %b %Y %H:%M:%S GMT", "%A, %d-%b-%y %H:%M:%S GMT",
                                "%a %b %e %H:%M:%S %Y"};
    struct Case {
        std::string value;  // empty: no Retry-After header at all
        std::optional<seconds> wait;
        seconds slack{0};  // a date is read to the second, and the clock moves on meanwhile
    };
    std::vector<Case> cases = {
        {"120", seconds(120)},
        {"7 ", seconds(7)},
        {"0", seconds(0)},
        {"00", seconds(0)},
        {"99999999999999", seconds(1'000'000'000)},
        {"", std::nullopt},
        {"-5", std::nullopt},
        {"soon", std::nullopt},
        {"0 seconds", std::nullopt},
        {"Sun, 06 Nov 1994 08:49:37 GMT", seconds(0)},  // already past
        {"Sun, 06 Nov 1994 25:49:37 GMT", std::nullopt},
    };
    for (const char* form : kDateForms)
        cases.push_back({HttpDate(100s, form), seconds(100), seconds(2)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        testsite::HostileServer site;
        site.Script("/busy", {c.value.empty() ? testsite::PlainAnswer(503, "busy")
                                              : testsite::BusyAnswer(503, c.value)});
        TempFolder dir;

        const DownloadResult result = DownloadToFile({site.Url("/busy"), "", {}}, dir / "page", {});

        EXPECT_EQ(result.httpStatus, 503);
        ASSERT_EQ(result.retryAfter.has_value(), c.wait.has_value());
        if (c.wait) {
            EXPECT_LE(*result.retryAfter, *c.wait);
            EXPECT_GE(*result.retryAfter, *c.wait - c.slack);
        }
    }
}

DownloadResult Busy(int status, std::optional<seconds> retryAfter) {
    DownloadResult result{DownloadStatus::Failed, true, status, "HTTP " + std::to_string(status)};
    result.retryAfter = retryAfter;
    return result;
}

// Only a 429 or 503 names its wait; the bound keeps a run from waiting on a site for too long.
TEST(RetryAfter, ReplacesTheScheduledWaitUpToTheBound) {
    const RetryWaits waits{1s, 2s, 120s};
    const struct {
        DownloadResult failed;
        std::chrono::milliseconds wait;
    } cases[] = {
        {Busy(503, 30s), 30s},
        {Busy(429, 30s), 30s},
        {Busy(503, 0s), 0s},
        {Busy(503, 600s), 120s},
        {Busy(503, seconds(1'000'000'000)), 120s},
        {Busy(500, 30s), 1s},
        {Busy(503, std::nullopt), 1s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WaitBeforeRetry(c.failed, 1s, waits), c.wait) << c.failed.httpStatus;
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
