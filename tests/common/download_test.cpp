// DownloadToFile and DownloadWithRetries against the simulated site and a hostile server on
// loopback: what lands in the file, what is sent, how each kind of failure is told and leaves
// no file, and how the time bounds and a stop end an attempt.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/download.h"
#include "common/download_reason.h"
#include "common/download_retry.h"
#include "tests/support/sample_body.h"
#include "tests/support/temp_folder.h"
#include "testsite/hostile_server.h"
#include "testsite/site_server.h"

namespace kestrova::test {
namespace {

using namespace std::chrono_literals;
using testsite::BodyLength;
using testsite::ClosedPort;
using testsite::SiteServer;

// Gives each test its own simulated site and folder. The file path is built from dir, so dir must
// stay declared before it: members are initialised in declaration order.
class DownloadTest : public ::testing::Test {
  protected:
    // Downloads from the simulated site with no proxy and no stop function. Tests that need either
    // of them, or another server, call DownloadToFile themselves.
    DownloadStatus Get(const std::string& target, const DownloadLimits& limits = {}) {
        last = DownloadToFile({site.Url(target), {}, limits}, file, {});
        return last.status;
    }

    DownloadResult last;

    SiteServer site{nullptr};
    TempFolder dir;
    std::filesystem::path file = dir / "tmp.dat";
};

TEST_F(DownloadTest, StoresBodiesByteForByte) {
    // The sizes sit around the 1000-byte block: one byte, just under, exactly one, just over,
    // exactly two, and many blocks with a partial one of 457 bytes at the end. An error at a
    // block's edge would show as a lost or doubled byte.
    for (std::size_t size : {1u, 999u, 1000u, 1001u, 2000u, 123457u}) {
        SCOPED_TRACE(size);
        const std::string body = SampleBody(size);
        site.ServeBody("/page", body);
        ASSERT_EQ(Get("/page"), DownloadStatus::Complete);
        EXPECT_EQ(ReadFileBytes(file), body);
    }
}

TEST_F(DownloadTest, EmptyBodyGivesEmptyFileInPlaceOfTheOldOne) {
    // The old content is there so that a download which writes nothing cannot pass by leaving the
    // file untouched: it has to be emptied.
    WriteFileBytes(file, "the previous page");
    site.ServeBody("/empty", "");
    ASSERT_EQ(Get("/empty"), DownloadStatus::Complete);
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(std::filesystem::file_size(file), 0u);
}

// A NUL drops the rest of its 1000-byte block (counted from the body's start, however the
// bytes arrive); the next block is stored again from its start.
TEST_F(DownloadTest, NulCutsTheRestOfItsBlockOnly) {
    std::string body = SampleBody(3500);
    body[300] = '\0';
    body[1000] = '\0';  // a whole block lost
    body[2999] = '\0';  // the last byte of a block
    // Block by block: bytes 0 to 299 stay, 1000 to 1999 vanish, 2000 to 2998 stay and the last 500
    // are whole. That makes 300 + 999 + 500 = 1799 of 3500 bytes.
    const std::string expected = body.substr(0, 300) + body.substr(2000, 999) + body.substr(3000);
    site.ServeBody("/whole", body);
    // Pieces that straddle the block boundaries, so the transfer hands them over unaligned.
    site.ServeStalling(
        "/pieces",
        {body.substr(0, 700), body.substr(700, 1100), body.substr(1800, 1250), body.substr(3050)},
        20ms);
    for (const char* target : {"/whole", "/pieces"}) {
        SCOPED_TRACE(target);
        ASSERT_EQ(Get(target), DownloadStatus::Complete);
        EXPECT_EQ(ReadFileBytes(file), expected);
    }
}

TEST_F(DownloadTest, SendsExactlyTheFixedRequest) {
    site.ServeBody("/search/spots", "ok");
    // The percent-encoded query has to reach the server unchanged; decoding or re-encoding it on
    // the way would fail the comparison of targets.
    const std::string target =
        "/search/spots?utf8=%E2%9C%93&pref_code=13&category_code=01&commit=%E6%A4%9C%E7%B4%A2";
    ASSERT_EQ(Get(target), DownloadStatus::Complete);

    const auto requests = site.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, target);
    EXPECT_EQ(requests[0].version, "HTTP/1.1");
    const std::map<std::string, std::string> expected = {
        {"Host", site.Host()},
        {"User-Agent",
         "Mozilla/5.0 (Windows NT 6.2; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
         "Chrome/52.0.2743.116 Safari/537.36 Edge/15.15063"},
        {"Accept", "text/html, application/xhtml+xml, image/jxr, */*"},
        {"Accept-Language", "ja-JP"},
        {"Connection", "Keep-Alive"},
        {"Content-Encoding", "gzip"},
    };
    // Comparing whole maps catches a header too many as well as one missing or altered. A map
    // folds repeated names into one entry, though, so the count of raw header lines is checked
    // separately.
    const std::map<std::string, std::string> received(requests[0].headers.begin(),
                                                      requests[0].headers.end());
    EXPECT_EQ(received, expected);
    EXPECT_EQ(requests[0].headers.size(), expected.size()) << "a header line came twice";
}

TEST_F(DownloadTest, IgnoresProxiesNamedInTheEnvironment) {
    // Nothing listens on this port, so a download that obeyed the variables would be refused
    // instead of reaching the site.
    ClosedPort proxy;
    const std::string proxyUrl = "http://" + proxy.Host();
    setenv("http_proxy", proxyUrl.c_str(), 1);
    setenv("ALL_PROXY", proxyUrl.c_str(), 1);
    site.ServeBody("/page", "direct");
    // These checks are EXPECT and not ASSERT so that a failure still runs on to the unsetenv
    // calls. The environment belongs to the whole process, and a leftover proxy would reach later
    // tests.
    EXPECT_EQ(Get("/page"), DownloadStatus::Complete);
    EXPECT_EQ(ReadFileBytes(file), "direct");
    unsetenv("http_proxy");
    unsetenv("ALL_PROXY");
}

// The counterpart of the test before: the refused connection and the site's empty request list
// together show that the proxy was tried and that there was no fallback to a direct connection.
TEST_F(DownloadTest, UsesTheProxyOfTheRequest) {
    ClosedPort proxy;
    site.ServeBody("/page", "direct");
    const DownloadResult result =
        DownloadToFile({site.Url("/page"), "http://" + proxy.Host(), {}}, file, {});
    EXPECT_EQ(result.status, DownloadStatus::Failed);
    EXPECT_TRUE(result.retryable);
    EXPECT_TRUE(site.Requests().empty());
}

// No complete 2xx answer: the download fails, says why, leaves no file (also where an old page
// was) and tells whether another attempt may help.
TEST_F(DownloadTest, FailuresLeaveNoFileAndSayWhy) {
    ClosedPort closed;
    testsite::HostileServer hostile(nullptr);
    const std::string body = SampleBody(3455);
    hostile.Script("/reset-at-1800", {testsite::ResetAfter(body, 1800)});
    hostile.Script("/reset", {testsite::ResetBeforeAnswer()});
    // One complete chunk of 5 bytes without the zero-size chunk that ends a body. Closing here is
    // a cut-off; going on with zz, which is no hexadecimal size, is broken encoding. Both tell the
    // 5 bytes received.
    const std::string chunked =
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nabcde\r\n";
    hostile.Script("/chunks-end-early", {testsite::RawAnswer(chunked)});
    hostile.Script("/bad-chunk-size", {testsite::RawAnswer(chunked + "zz\r\nabc\r\n0\r\n\r\n")});
    site.CloseWithoutResponse("/closed");
    // The headers announce 500 bytes and none follow, so the status is already known when the
    // transfer fails.
    site.ServeCutBody("/headers-only", SampleBody(500), 0);
    site.ServeCutBody("/cut", body, 2500);
    // The pauses of 20 s are far beyond the stall limit of 1 s set below. Here the silence comes
    // before any answer, in the next case after 1500 bytes of body; both give the same reason.
    site.ServeStalling("/silent", {"", "too late"}, 20s);
    site.ServeStalling("/stall", {body.substr(0, 1500), body.substr(1500)}, 20s);
    site.RedirectLoop("/loop");
    site.Redirect("/to-ftp", "ftp://" + site.Host() + "/page");
    // One byte over the cap, with the length told in advance. The chunked body gives no length, so
    // its excess can only be noticed while the data arrives.
    site.ServeLargeBody("/announced", 100'001, BodyLength::Announced);
    site.ServeLargeBody("/chunked", 250'000, BodyLength::Chunked);
    for (int status : {404, 500, 503})
        site.ServeBody("/status-" + std::to_string(status), "<h1>error</h1>", status);
    DownloadLimits limits;
    limits.stallTimeout = 1s;
    limits.maxBodyBytes = 100'000;

    // Retryable separates what may pass, such as refused connections, cut bodies and 5xx answers,
    // from what would repeat, such as a 404, a redirect loop, a wrong scheme or a body over the
    // cap. An httpStatus of 0 means that the status is not compared.
    struct Case {
        std::string url, reason;
        bool retryable;
        int httpStatus;
    } cases[] = {
        {"http://" + closed.Host() + "/page", "connection refused", true, 0},
        {"http://nonexistent.invalid/page", "host name not found", true, 0},
        {hostile.Url("/reset"), "connection closed before any answer", true, 0},
        {site.Url("/closed"), "connection closed before any answer", true, 0},
        {hostile.Url("/reset-at-1800"), "cut off after 1,800 of 3,455 bytes", true, 200},
        {site.Url("/headers-only"), "cut off after 0 of 500 bytes", true, 200},
        {hostile.Url("/chunks-end-early"), "cut off after 5 bytes", true, 200},
        {hostile.Url("/bad-chunk-size"), "broken chunked encoding after 5 bytes", true, 200},
        {site.Url("/cut"), "cut off after 2,500 of 3,455 bytes", true, 200},
        {site.Url("/silent"), "no data for 1 s", true, 0},
        {site.Url("/stall"), "no data for 1 s", true, 0},
        {site.Url("/loop"), "too many redirects", false, 0},
        {site.Url("/to-ftp"), "not an http or https address", false, 0},
        {"ftp://" + site.Host() + "/page", "not an http or https address", false, 0},
        {site.Url("/announced"), "larger than 100,000 bytes", false, 0},
        {site.Url("/chunked"), "larger than 100,000 bytes", false, 0},
        {site.Url("/status-404"), "HTTP 404", false, 404},
        {site.Url("/status-500"), "HTTP 500", true, 500},
        {site.Url("/status-503"), "HTTP 503", true, 503},
    };
    for (const Case& c : cases) {
        // Each case runs on an empty place first and then over an old page. The second pass
        // matters because a stale file left after a failure could be taken for the new page.
        for (bool oldPage : {false, true}) {
            SCOPED_TRACE(c.url + (oldPage ? " over an old page" : ""));
            if (oldPage)
                WriteFileBytes(file, "the previous page");
            const DownloadResult result = DownloadToFile({c.url, {}, limits}, file, {});
            EXPECT_EQ(result.status, DownloadStatus::Failed);
            EXPECT_EQ(result.reason, c.reason);
            EXPECT_EQ(result.retryable, c.retryable);
            if (c.httpStatus != 0) {
                EXPECT_EQ(result.httpStatus, c.httpStatus);
            }
            EXPECT_FALSE(std::filesystem::exists(file));
        }
    }
}

TEST_F(DownloadTest, RedirectLoopEndsAfterTenFollows) {
    site.RedirectLoop("/loop");
    EXPECT_EQ(Get("/loop"), DownloadStatus::Failed);
    // The first request plus ten follows makes 11; the eleventh redirect is not followed.
    EXPECT_EQ(site.Requests().size(), 11u);
}

// The cap is inclusive: 100,000 bytes pass, while the failure cases show 100,001 refused. Chunked
// sending makes the count of received bytes decide, not an announced length.
TEST_F(DownloadTest, BodyUpToTheCapIsComplete) {
    DownloadLimits small;
    small.maxBodyBytes = 100'000;
    site.ServeLargeBody("/at-cap", 100'000, BodyLength::Chunked);
    EXPECT_EQ(Get("/at-cap", small), DownloadStatus::Complete);
    EXPECT_EQ(std::filesystem::file_size(file), 100'000u);
}

// A site that keeps sending a little forever: the attempt still ends on its own, and a stop
// ends it at once.
TEST_F(DownloadTest, TimeBoundsEndAnAttemptWhateverTheSiteSends) {
    testsite::HostileServer hostile(nullptr);
    hostile.Script("/trickle", {testsite::Trickle(SampleBody(3000), 100ms)});
    hostile.Script("/headers", {testsite::EndlessHeaders(100ms)});
    DownloadLimits slowIsOk;  // the trickle and the headers bring about 10 and 220 bytes/s
    // Data arrives every 100 ms, so a stall limit of 5 s is not reached and cannot be what ends
    // these attempts.
    slowIsOk.stallTimeout = 5s;
    slowIsOk.lowSpeedWindow = 1s;
    slowIsOk.lowSpeedBytesPerSecond = 1000;
    DownloadLimits shortTotal = slowIsOk;
    // At 1 byte/s the speed floor lies below both senders, which leaves the total time as the only
    // bound that can strike. The 1500 ms are told as 1.5 s.
    shortTotal.lowSpeedBytesPerSecond = 1;
    shortTotal.totalTimeout = 1500ms;

    struct Case {
        std::string target;
        DownloadLimits limits;
        std::string reason;
    } cases[] = {
        {"/trickle", slowIsOk, "slower than 1,000 bytes/s for 1 s"},
        {"/headers", slowIsOk, "slower than 1,000 bytes/s for 1 s"},
        {"/trickle", shortTotal, "not finished after 1.5 s"},
        {"/headers", shortTotal, "not finished after 1.5 s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target + " " + c.reason);
        const DownloadResult result =
            DownloadToFile({hostile.Url(c.target), {}, c.limits}, file, {});
        EXPECT_EQ(result.status, DownloadStatus::Failed);
        EXPECT_EQ(result.reason, c.reason);
        EXPECT_TRUE(result.retryable);
        EXPECT_FALSE(std::filesystem::exists(file));
    }
}

TEST_F(DownloadTest, StopEndsAnAttemptAtOnce) {
    testsite::HostileServer hostile(nullptr);
    hostile.Script("/trickle", {testsite::Trickle(SampleBody(3000), 1s)});
    // The gap of 20 s checks that the stop is noticed while no data comes in. If it were looked at
    // only on arriving bytes, the attempt would run past the 5 s allowed below.
    hostile.Script("/headers", {testsite::EndlessHeaders(20s)});
    for (const char* target : {"/trickle", "/headers"}) {
        SCOPED_TRACE(target);
        const auto start = std::chrono::steady_clock::now();
        // Set anew for each target, because the first attempt has already used up its own 1.5 s.
        const auto stopAfter = start + 1500ms;
        const DownloadResult result = DownloadToFile({hostile.Url(target), {}, {}}, file, [&] {
            return std::chrono::steady_clock::now() >= stopAfter;
        });
        EXPECT_EQ(result.status, DownloadStatus::Stopped);
        // Measured from the moment of the stop, not from the start, so the bound covers just the
        // delay in reacting.
        EXPECT_LT(std::chrono::steady_clock::now() - stopAfter, 5s);
        EXPECT_FALSE(std::filesystem::exists(file));
    }
}

// Three attempts in all for what another attempt may mend, each a fresh identical request;
// anything else is asked once.
TEST_F(DownloadTest, RetriesWhatAnotherAttemptMayMend) {
    testsite::HostileServer hostile(nullptr);
    const std::string busy = "<h1>busy</h1>";
    hostile.Script("/busy-twice",
                   {testsite::PlainAnswer(503, busy), testsite::PlainAnswer(503, busy),
                    testsite::PlainAnswer(200, "<h1>page</h1>")});
    // A single scripted answer serves all three requests: the server repeats the last one of a
    // script.
    hostile.Script("/always-503", {testsite::PlainAnswer(503, busy)});
    hostile.Script("/reset", {testsite::ResetBeforeAnswer()});
    hostile.Script("/gone", {testsite::PlainAnswer(404, "<h1>gone</h1>")});
    // Three attempts have two waits between them; these are short to keep the test fast.
    const RetryWaits quick{10ms, 20ms};

    struct Case {
        const char* target;
        DownloadStatus status;
        std::string reason;
        std::size_t requests;
    } cases[] = {
        {"/busy-twice", DownloadStatus::Complete, "", 3},
        {"/always-503", DownloadStatus::Failed, "HTTP 503", 3},
        {"/reset", DownloadStatus::Failed, "connection closed before any answer", 3},
        {"/gone", DownloadStatus::Failed, "HTTP 404", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const DownloadResult result =
            DownloadWithRetries({hostile.Url(c.target), {}, {}}, file, {}, quick);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.reason, c.reason);
        // The server's own count tells a failure reported after three tries from one given up at
        // once, which the status and reason alone would not show.
        EXPECT_EQ(hostile.RequestsFor(c.target), c.requests);
        if (c.status == DownloadStatus::Complete) {
            EXPECT_EQ(ReadFileBytes(file), "<h1>page</h1>");
        } else {
            EXPECT_FALSE(std::filesystem::exists(file)) << "a failed page was stored";
        }
    }
}

TEST_F(DownloadTest, StopEndsARetryWaitAtOnce) {
    testsite::HostileServer hostile(nullptr);
    hostile.Script("/busy", {testsite::PlainAnswer(503, "busy")});
    const auto start = std::chrono::steady_clock::now();
    // The waits of 60 s dwarf the 300 ms until the stop, so finishing within 5 s means the wait
    // itself was broken off. The result is Stopped and not the 503 that led to the wait, and the
    // single request shows that no second attempt began.
    const DownloadResult result = DownloadWithRetries(
        {hostile.Url("/busy"), {}, {}}, file,
        [&] { return std::chrono::steady_clock::now() - start >= 300ms; }, RetryWaits{60s, 60s});
    EXPECT_EQ(result.status, DownloadStatus::Stopped);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_EQ(hostile.RequestsFor("/busy"), 1u);
}

TEST_F(DownloadTest, FollowsRedirectsToTheBody) {
    // The first redirect names a path only and the second a full URL, so both forms of a target
    // are resolved, with a 301 and a 302.
    site.Redirect("/old", "/moved", 301);
    site.Redirect("/moved", site.Url("/new"), 302);
    site.ServeBody("/new", "<h1>new page</h1>");
    ASSERT_EQ(Get("/old"), DownloadStatus::Complete);
    EXPECT_EQ(ReadFileBytes(file), "<h1>new page</h1>");
    std::vector<std::string> targets;
    for (const auto& request : site.Requests())
        targets.push_back(request.target);
    // Compares the order too: each hop is asked once, in sequence.
    EXPECT_EQ(targets, (std::vector<std::string>{"/old", "/moved", "/new"}));
}

TEST_F(DownloadTest, FileThatCannotBeCreatedIsNoSiteFailure) {
    site.ServeBody("/page", SampleBody(3000));
    // The parent folder is not created for the caller, so opening the file fails. StoreFailed
    // keeps this apart from Failed, which speaks of the site. The one request counted shows that
    // the site was still asked, and only once.
    const std::filesystem::path unwritable = dir / "missing-folder" / "tmp.dat";
    EXPECT_EQ(DownloadToFile({site.Url("/page"), {}, {}}, unwritable, {}).status,
              DownloadStatus::StoreFailed);
    EXPECT_FALSE(std::filesystem::exists(unwritable));
    EXPECT_EQ(site.Requests().size(), 1u);
}

TEST_F(DownloadTest, FileThatCannotTakeTheBodyIsNoSiteFailure) {
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    site.ServeBody("/page", SampleBody(30'000));
    // Opening /dev/full works but writing to it reports a full disk, so the error has to be picked
    // up from the writes or the flush, not from the opening.
    EXPECT_EQ(DownloadToFile({site.Url("/page"), {}, {}}, "/dev/full", {}).status,
              DownloadStatus::StoreFailed);
}

}  // namespace
}  // namespace kestrova::test
