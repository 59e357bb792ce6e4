// The Windows download backend, cross-built and run under Wine (download_probe.exe), against
// the simulated site on loopback: what the site receives, what lands in the file, and how each
// failure and a stop end an attempt.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/sample_body.h"
#include "tests/support/temp_folder.h"
#include "testsite/site_server.h"

namespace kestrova::test {
namespace {

using namespace std::chrono_literals;
using test::ReadFileBytes;
using test::TempFolder;
using test::WriteFileBytes;
using testsite::ClosedPort;
using testsite::SiteServer;

// Drives the Windows download probe from the Linux side: each test gives the simulated site its
// answers, runs one attempt, then checks the probe's result line, the file on disk and, in some
// tests, the requests the site recorded. RunProbe links these steps: it builds a shell command,
// gathers the output and parses it into a ProbeResult. It blocks until the probe has ended, so
// answers must be set up before the call and requests read after it. The fixture gives each test a
// fresh site and folder.
struct ProbeResult {
    std::string status;  // Complete, Failed, Stopped, StoreFailed
    bool retryable = false;
    int http = 0;
    long long stopToEndMs = -1;
    std::string reason;
};

// Makes one shell word of the text, since URLs here carry & and ?, which the shell would act on. A
// quote inside closes the quoting, is escaped, and opens it again: a'b becomes 'a'\''b'.
std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// pclose also waits for the child to end. Its exit status is dropped, so a run is judged by the
// printed line alone.
struct PipeCloser {
    void operator()(std::FILE* pipe) const { pclose(pipe); }
};

// Runs one attempt under Wine; fails the test when the probe's line cannot be read.
ProbeResult RunProbe(const std::string& url, const std::filesystem::path& folder,
                     const std::string& name, const std::vector<std::string>& options = {},
                     const std::string& environment = {}) {
    // The environment text stays unquoted, so that the shell reads its NAME=value words as
    // assignments for this one command.
    std::string command = environment + " " + Quoted(KESTROVA_WINE) + " " +
                          Quoted(KESTROVA_DOWNLOAD_PROBE) + " " + Quoted(url) + " " +
                          Quoted(folder.string()) + " " + Quoted(name);
    for (const std::string& option : options)
        command += " " + Quoted(option);
    std::string output;
    {
        // The inner scope closes the pipe before the output is parsed, so the probe has ended by
        // the time a caller looks at its file. Error output is merged in to appear in the failure
        // message.
        std::unique_ptr<std::FILE, PipeCloser> pipe(popen((command + " 2>&1").c_str(), "r"));
        if (!pipe) {
            // ADD_FAILURE does not leave the function, so an empty result goes back, whose blank
            // status also fails a caller's status check.
            ADD_FAILURE() << "cannot run " << command;
            return {};
        }
        // A line longer than 511 characters arrives in pieces, which the appending joins again.
        std::array<char, 512> buffer;
        while (std::fgets(buffer.data(), buffer.size(), pipe.get()) != nullptr)
            output += buffer.data();
    }
    static const std::regex line(
        "status=(\\w+) retryable=([01]) http=(\\d+) stop_to_end_ms=(-?\\d+) reason=([^\\r\\n]*)");
    std::smatch match;
    // A search, not a full match, because other output may surround the line. The reason stops
    // before a carriage return, so a Windows line ending does not become part of it.
    if (!std::regex_search(output, match, line)) {
        ADD_FAILURE() << "no result from the probe:\n" << output;
        return {};
    }
    return {match[1], match[2] == "1", std::stoi(match[3]), std::stoll(match[4]), match[5]};
}

class WinHttpDownloadTest : public ::testing::Test {
  protected:
    SiteServer site{nullptr};
    TempFolder dir;
};

TEST_F(WinHttpDownloadTest, SendsTheFixedRequestAndStoresTheBody) {
    const std::string target =
        "/search/spots?utf8=%E2%9C%93&pref_code=01&commit=%E6%A4%9C%E7%B4%A2";
    const std::string body = SampleBody(2345);
    // Registered under the path alone, though the request adds a query.
    site.ServeBody("/search/spots", body);
    const ProbeResult result = RunProbe(site.Url(target), dir.Path(), "tmp.dat");
    EXPECT_EQ(result.status, "Complete") << result.reason;
    EXPECT_EQ(result.http, 200);
    EXPECT_EQ(ReadFileBytes(dir / "tmp.dat"), body);

    const auto requests = site.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, target);
    EXPECT_EQ(requests[0].version, "HTTP/1.1");
    // The whole list is compared, so an extra or missing header fails as a wrong value does. The
    // entries stand in name order, which the comparison depends on.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Accept", "text/html, application/xhtml+xml, image/jxr, */*"},
        {"Accept-Language", "ja-JP"},
        {"Connection", "Keep-Alive"},
        {"Content-Encoding", "gzip"},
        {"Host", site.Host()},
        {"User-Agent",
         "Mozilla/5.0 (Windows NT 6.2; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
         "Chrome/52.0.2743.116 Safari/537.36 Edge/15.15063"},
    };
    EXPECT_EQ(requests[0].headers, expected);
}

// A NUL drops the rest of its 1000-byte block, counted from the body's start; an empty body
// leaves an empty file in place of the old one; a UTF-16 Japanese file name is kept as such.
TEST_F(WinHttpDownloadTest, StoresBlocksCutAtNulsEmptyBodiesAndJapaneseNames) {
    // The blocks start at 0, 1000, 2000 and 3000. The NUL at 300 keeps bytes 0 to 299, the one at
    // 1000 drops its whole block, the one at 2999 costs just itself, and the last 500 bytes stay:
    // 300 + 999 + 500 = 1,799 bytes.
    std::string body = SampleBody(3500);
    body[300] = '\0';
    body[1000] = '\0';
    body[2999] = '\0';
    site.ServeBody("/nul", body);
    ASSERT_EQ(RunProbe(site.Url("/nul"), dir.Path(), "tmp.dat").status, "Complete");
    EXPECT_EQ(ReadFileBytes(dir / "tmp.dat"),
              body.substr(0, 300) + body.substr(2000, 999) + body.substr(3000));

    WriteFileBytes(dir / "tmp.dat", "the previous page");
    site.ServeBody("/empty", "");
    ASSERT_EQ(RunProbe(site.Url("/empty"), dir.Path(), "tmp.dat").status, "Complete");
    EXPECT_TRUE(std::filesystem::exists(dir / "tmp.dat"));
    EXPECT_EQ(std::filesystem::file_size(dir / "tmp.dat"), 0u);

    site.ServeBody("/ja", "<p>日本語</p>");
    // The argument is a plain ASCII word, while the file is expected under a Japanese name, so
    // that name does not pass through the command line.
    ASSERT_EQ(RunProbe(site.Url("/ja"), dir.Path(), "japanese").status, "Complete");
    EXPECT_EQ(ReadFileBytes(dir / "保険代理店一覧.html"), "<p>日本語</p>");
}

TEST_F(WinHttpDownloadTest, FollowsARedirectWithTheSameRequest) {
    site.ServeBody("/page", "moved here");
    site.Redirect("/old", "/page");
    const ProbeResult result = RunProbe(site.Url("/old"), dir.Path(), "tmp.dat");
    EXPECT_EQ(result.status, "Complete") << result.reason;
    EXPECT_EQ(ReadFileBytes(dir / "tmp.dat"), "moved here");
    const auto requests = site.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].target, "/page");
    // Both addresses are on the same site, so even the Host header must be equal.
    EXPECT_EQ(requests[1].headers, requests[0].headers);
}

// Direct access unless a proxy is named; a proxy in the environment is not used.
TEST_F(WinHttpDownloadTest, GoesThroughANamedProxyOnly) {
    // Nothing answers on this port, so an attempt that took the environment's proxy would fail
    // instead of completing.
    ClosedPort closed;
    site.ServeBody("/page", "direct");
    const std::string environmentProxy = "http_proxy=http://" + closed.Host() +
                                         " HTTP_PROXY=http://" + closed.Host() +
                                         " ALL_PROXY=http://" + closed.Host();
    const ProbeResult direct =
        RunProbe(site.Url("/page"), dir.Path(), "tmp.dat", {}, environmentProxy);
    EXPECT_EQ(direct.status, "Complete") << direct.reason;
    EXPECT_EQ(ReadFileBytes(dir / "tmp.dat"), "direct");

    // Forgets the direct request, so that the count below covers the proxied one alone.
    site.ClearRequests();
    // The host name cannot resolve, so the request can reach the site through the proxy only. The
    // probe's result is ignored: what the site received is the point.
    RunProbe("http://kestrova.invalid/page?x=1", dir.Path(), "tmp.dat",
             {"--proxy", "http://" + site.Host()});
    const auto requests = site.Requests();
    ASSERT_EQ(requests.size(), 1u);  // the site stood in for the proxy
    // WinHTTP names the port in the absolute target, where libcurl leaves the default out.
    EXPECT_TRUE(std::regex_match(requests[0].target,
                                 std::regex("http://kestrova\\.invalid(:80)?/page\\?x=1")))
        << requests[0].target;
    EXPECT_EQ(requests[0].Header("Host"), "kestrova.invalid");
    EXPECT_EQ(requests[0].Header("Accept-Language"), "ja-JP");
}

// Each failure: its reason in plain words, whether a retry may help, and no file left behind
// (not even the previous page).
TEST_F(WinHttpDownloadTest, FailuresSayWhyAndLeaveNoFile) {
    ClosedPort closed;
    site.ServeBody("/missing", "not here", 404);
    site.ServeBody("/busy", "try later", 503);
    site.ServeCutBody("/cut", SampleBody(3455), 1800);
    site.CloseWithoutResponse("/closed");
    site.ServeBody("/big", SampleBody(5000));
    // The empty first piece lets the 200 answer arrive without body data, and the 20 s wait far
    // outlasts the 700 ms stall limit.
    site.ServeStalling("/silent", {"", "too late"}, 20s);
    site.RedirectLoop("/loop");
    site.Redirect("/ftp", "ftp://127.0.0.1/page");
    // One byte every 400 ms is about 2.5 bytes/s, and eight pieces need some 2.8 s. The same path
    // therefore serves both the 1.5 s total limit and the 100 bytes/s limit.
    site.ServeStalling("/trickle", {"a", "b", "c", "d", "e", "f", "g", "h"}, 400ms);
    struct Case {
        std::string url;
        std::vector<std::string> options;
        bool retryable;
        // Stays 0 when no final answer came, which includes the redirect loop and the redirect to
        // ftp.
        int http;
        std::string reason;  // a regular expression
    } cases[] = {
        {site.Url("/missing"), {}, false, 404, "HTTP 404"},
        {site.Url("/busy"), {}, true, 503, "HTTP 503"},
        {"http://" + closed.Host() + "/x", {}, true, 0, "connection refused"},
        {site.Url("/cut"), {}, true, 200, "cut off after 1,800 of 3,455 bytes"},
        {site.Url("/closed"), {}, true, 0, "connection closed before any answer"},
        {site.Url("/big"), {"--max-bytes", "4000"}, false, 200, "larger than 4,000 bytes"},
        {site.Url("/silent"), {"--stall", "700"}, true, 200, "no data for 0.7 s"},
        {site.Url("/loop"), {"--redirects", "3"}, false, 0, "too many redirects"},
        {site.Url("/ftp"), {}, false, 0, "not an http or https address"},
        {site.Url("/trickle"), {"--total", "1500"}, true, 200, "not finished after 1.5 s"},
        {site.Url("/trickle"),
         {"--low-window", "1000", "--low-rate", "100"},
         true,
         200,
         "slower than 100 bytes/s for 1 s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // Written anew for each case, since the one before should have removed it; otherwise the
        // last check would pass without proving a removal.
        WriteFileBytes(dir / "tmp.dat", "the previous page");
        const ProbeResult result = RunProbe(c.url, dir.Path(), "tmp.dat", c.options);
        EXPECT_EQ(result.status, "Failed");
        EXPECT_EQ(result.retryable, c.retryable);
        EXPECT_EQ(result.http, c.http);
        EXPECT_TRUE(std::regex_match(result.reason, std::regex(c.reason))) << result.reason;
        EXPECT_FALSE(std::filesystem::exists(dir / "tmp.dat"));
    }
}

TEST_F(WinHttpDownloadTest, AStopEndsASilentDownloadAtOnce) {
    // The second piece is due long after the stop at 500 ms, so an attempt that waited for it
    // would exceed the 5 s bound below.
    site.ServeStalling("/slow", {"first bytes", "the rest"}, 20s);
    WriteFileBytes(dir / "tmp.dat", "the previous page");
    const ProbeResult result =
        RunProbe(site.Url("/slow"), dir.Path(), "tmp.dat", {"--stop-after", "500"});
    EXPECT_EQ(result.status, "Stopped");
    // The default of -1 would pass the upper bound, so a real measurement is required first.
    ASSERT_GE(result.stopToEndMs, 0);
    EXPECT_LT(result.stopToEndMs, 5000);  // within a second, with room for a busy machine
    EXPECT_FALSE(std::filesystem::exists(dir / "tmp.dat"));
}

}  // namespace
}  // namespace kestrova::test
