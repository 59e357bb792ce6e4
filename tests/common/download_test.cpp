// DownloadToFile against the simulated site on loopback: what lands in the file, what is
// sent, and how each kind of failure leaves the file.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/download.h"
#include "tests/support/temp_folder.h"
#include "testsite/site_server.h"

namespace kestrova::test {
namespace {

using namespace std::chrono_literals;
using testsite::BodyLength;
using testsite::ClosedPort;
using testsite::SiteServer;

// Page-like bytes without NUL: ASCII, UTF-8 Japanese, CR LF and high bytes.
std::string SampleBody(std::size_t size) {
    static const std::string pattern = "<p>保険\r\n代理店</p>\n\xFF\x80\x01 abc";
    std::string body;
    while (body.size() < size)
        body += pattern;
    body.resize(size);
    return body;
}

class DownloadTest : public ::testing::Test {
  protected:
    DownloadStatus Get(const std::string& target, const DownloadLimits& limits = {}) {
        return DownloadToFile(site.Url(target), file, limits);
    }

    SiteServer site{nullptr};
    TempFolder dir;
    std::filesystem::path file = dir / "tmp.dat";
};

TEST_F(DownloadTest, StoresBodiesByteForByte) {
    for (std::size_t size : {1u, 999u, 1000u, 1001u, 2000u, 123457u}) {
        SCOPED_TRACE(size);
        const std::string body = SampleBody(size);
        site.ServeBody("/page", body);
        ASSERT_EQ(Get("/page"), DownloadStatus::Complete);
        EXPECT_EQ(ReadFileBytes(file), body);
    }
}

TEST_F(DownloadTest, EmptyBodyGivesEmptyFileInPlaceOfTheOldOne) {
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
    const std::map<std::string, std::string> received(requests[0].headers.begin(),
                                                      requests[0].headers.end());
    EXPECT_EQ(received, expected);
    EXPECT_EQ(requests[0].headers.size(), expected.size()) << "a header line came twice";
}

TEST_F(DownloadTest, IgnoresProxiesNamedInTheEnvironment) {
    ClosedPort proxy;
    const std::string proxyUrl = "http://" + proxy.Host();
    setenv("http_proxy", proxyUrl.c_str(), 1);
    setenv("ALL_PROXY", proxyUrl.c_str(), 1);
    site.ServeBody("/page", "direct");
    EXPECT_EQ(Get("/page"), DownloadStatus::Complete);
    EXPECT_EQ(ReadFileBytes(file), "direct");
    unsetenv("http_proxy");
    unsetenv("ALL_PROXY");
}

// Whatever fails before the first body byte leaves no file, also where an old page was.
TEST_F(DownloadTest, FailureBeforeTheBodyLeavesNoFile) {
    ClosedPort closed;
    site.CloseWithoutResponse("/reset");
    site.ServeCutBody("/headers-only", SampleBody(500), 0);
    site.ServeStalling("/silent", {"", "too late"}, 20s);
    site.RedirectLoop("/loop");
    DownloadLimits quickStall;
    quickStall.stallTimeout = 1s;
    const std::map<std::string, std::string> urls = {
        {"refused", "http://" + closed.Host() + "/page"},
        {"reset", site.Url("/reset")},
        {"no body", site.Url("/headers-only")},
        {"stalled", site.Url("/silent")},
        {"redirect loop", site.Url("/loop")},
        {"not http", "ftp://" + site.Host() + "/page"},
    };
    for (const auto& [name, url] : urls) {
        for (bool oldPage : {false, true}) {
            SCOPED_TRACE(name + (oldPage ? " over an old page" : ""));
            if (oldPage)
                WriteFileBytes(file, "the previous page");
            EXPECT_EQ(DownloadToFile(url, file, quickStall), DownloadStatus::FailedBeforeBody);
            EXPECT_FALSE(std::filesystem::exists(file));
        }
    }
}

TEST_F(DownloadTest, RedirectLoopEndsAfterTenFollows) {
    site.RedirectLoop("/loop");
    EXPECT_EQ(Get("/loop"), DownloadStatus::FailedBeforeBody);
    EXPECT_EQ(site.Requests().size(), 11u);
}

TEST_F(DownloadTest, FailureInTheBodyKeepsWhatArrived) {
    const std::string body = SampleBody(5000);
    site.ServeCutBody("/cut", body, 2500);
    site.ServeStalling("/stall", {body.substr(0, 1500), body.substr(1500)}, 20s);
    DownloadLimits quickStall;
    quickStall.stallTimeout = 1s;

    EXPECT_EQ(Get("/cut"), DownloadStatus::FailedDuringBody);
    EXPECT_EQ(ReadFileBytes(file), body.substr(0, 2500));
    EXPECT_EQ(Get("/stall", quickStall), DownloadStatus::FailedDuringBody);
    EXPECT_EQ(ReadFileBytes(file), body.substr(0, 1500));
}

TEST_F(DownloadTest, BodyAboveTheCapFails) {
    DownloadLimits small;
    small.maxBodyBytes = 100'000;
    site.ServeLargeBody("/announced", 100'001, BodyLength::Announced);
    site.ServeLargeBody("/chunked", 250'000, BodyLength::Chunked);
    site.ServeLargeBody("/at-cap", 100'000, BodyLength::Chunked);

    EXPECT_EQ(Get("/announced", small), DownloadStatus::FailedBeforeBody);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(Get("/chunked", small), DownloadStatus::FailedDuringBody);
    EXPECT_EQ(std::filesystem::file_size(file), 100'000u);
    EXPECT_EQ(Get("/at-cap", small), DownloadStatus::Complete);
    EXPECT_EQ(std::filesystem::file_size(file), 100'000u);
}

TEST_F(DownloadTest, FollowsRedirectsToTheBody) {
    site.Redirect("/old", "/moved", 301);
    site.Redirect("/moved", site.Url("/new"), 302);
    site.ServeBody("/new", "<h1>new page</h1>");
    ASSERT_EQ(Get("/old"), DownloadStatus::Complete);
    EXPECT_EQ(ReadFileBytes(file), "<h1>new page</h1>");
    std::vector<std::string> targets;
    for (const auto& request : site.Requests())
        targets.push_back(request.target);
    EXPECT_EQ(targets, (std::vector<std::string>{"/old", "/moved", "/new"}));
}

TEST_F(DownloadTest, ErrorStatusBodyIsStored) {
    for (int status : {404, 500, 503}) {
        SCOPED_TRACE(status);
        const std::string body = "<h1>error " + std::to_string(status) + "</h1>";
        site.ServeBody("/broken", body, status);
        ASSERT_EQ(Get("/broken"), DownloadStatus::Complete);
        EXPECT_EQ(ReadFileBytes(file), body);
    }
}

TEST_F(DownloadTest, FileThatCannotBeCreatedIsAFailure) {
    site.ServeBody("/page", SampleBody(3000));
    const std::filesystem::path unwritable = dir / "missing-folder" / "tmp.dat";
    EXPECT_EQ(DownloadToFile(site.Url("/page"), unwritable), DownloadStatus::FailedBeforeBody);
    EXPECT_FALSE(std::filesystem::exists(unwritable));
    EXPECT_EQ(site.Requests().size(), 1u);
}

TEST_F(DownloadTest, FileThatCannotTakeTheBodyIsNoSiteFailure) {
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    site.ServeBody("/page", SampleBody(30'000));
    EXPECT_EQ(DownloadToFile(site.Url("/page"), "/dev/full"), DownloadStatus::StoreFailed);
}

}  // namespace
}  // namespace kestrova::test
