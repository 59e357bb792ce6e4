#include "tests/download/download_contract.h"

#include <utility>

#include "common/path_text.h"
#include "tests/support/sample_body.h"
#include "tests/support/temp_folder.h"

namespace kestrova::test {

FileAfter NoFile() {
    return {};
}

FileAfter FileWith(std::string bytes) {
    return {true, std::move(bytes), std::nullopt};
}

// For a body the test server makes itself, whose bytes are not known here: ExpectFile then
// compares the length alone.
FileAfter FileOfSize(std::uintmax_t size) {
    return {true, std::nullopt, size};
}

namespace {

using namespace std::chrono_literals;
using testsite::BodyLength;
using testsite::RecordedRequest;

ContractRequest Get(std::string url) {
    ContractRequest request;
    request.download.url = std::move(url);
    return request;
}

ContractRequest Get(std::string url, const DownloadLimits& limits) {
    ContractRequest request = Get(std::move(url));
    request.download.limits = limits;
    return request;
}

ContractCase Case(std::string name, std::function<ContractRequest(ContractSites&)> setUp,
                  ContractResult expected,
                  std::function<void(const ContractSites&)> alsoCheck = {}) {
    ContractCase contractCase;
    contractCase.name = std::move(name);
    contractCase.setUp = std::move(setUp);
    contractCase.expected = std::move(expected);
    contractCase.alsoCheck = std::move(alsoCheck);
    return contractCase;
}

// Status and retryable are always compared, the optional fields just when set. An unset httpStatus
// or requests goes unchecked, while an unset reason still demands some reason that is not empty.
// Note that 0 is a set value: as httpStatus it states that no status arrived.
ContractResult Ended(DownloadStatus status, bool retryable, std::optional<int> httpStatus,
                     std::optional<std::string> reason, FileAfter file,
                     std::optional<std::size_t> requests) {
    ContractResult result;
    result.status = status;
    result.retryable = retryable;
    result.httpStatus = httpStatus;
    result.reason = std::move(reason);
    result.file = std::move(file);
    result.requests = requests;
    return result;
}

// A whole page: status 200, the file as given.
ContractResult Whole(FileAfter file, std::size_t requests = 1) {
    return Ended(DownloadStatus::Complete, false, 200, "", std::move(file), requests);
}

// No page: no file left, not even the earlier one.
ContractResult Failure(bool retryable, std::optional<std::string> reason,
                       std::optional<int> httpStatus = {},
                       std::optional<std::size_t> requests = {}) {
    return Ended(DownloadStatus::Failed, retryable, httpStatus, std::move(reason), NoFile(),
                 requests);
}

ContractResult Stopped(std::size_t requests) {
    return Ended(DownloadStatus::Stopped, false, std::nullopt, "stopped", NoFile(), requests);
}

// The check that the site received `count` requests, the last one for `target`.
std::function<void(const ContractSites&)> LastTargetIs(std::size_t count, std::string target) {
    // Copies are captured because the check runs after this call has returned. The size is
    // asserted first, so back() is not reached when the list is empty or of an unexpected length.
    return [count, target](const ContractSites& s) {
        const std::vector<RecordedRequest> requests = s.site.Requests();
        ASSERT_EQ(requests.size(), count);
        EXPECT_EQ(requests.back().target, target);
    };
}

// Every request carries exactly these header lines (the server lists them sorted by name).
std::vector<std::pair<std::string, std::string>> FixedHeaders(const std::string& host) {
    // The lists are compared whole and in order, so a missing, added or changed header fails the
    // case, and a new line has to go in at its place by name.
    return {
        {"Accept", "text/html, application/xhtml+xml, image/jxr, */*"},
        {"Accept-Language", "ja-JP"},
        {"Connection", "Keep-Alive"},
        {"Content-Encoding", "gzip"},
        {"Host", host},
        {"User-Agent",
         "Mozilla/5.0 (Windows NT 6.2; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
         "Chrome/52.0.2743.116 Safari/537.36 Edge/15.15063"},
    };
}

// 3,500 bytes with NULs at 300, 1000 (a whole block lost) and 2999 (a block's last byte), and
// what is stored of them: each NUL drops the rest of its 1000-byte block only.
std::string BodyWithNuls() {
    std::string body = SampleBody(3500);
    body[300] = '\0';
    body[1000] = '\0';
    body[2999] = '\0';
    return body;
}

std::string StoredOfBodyWithNuls() {
    const std::string body = BodyWithNuls();
    // Block by block: 0 to 299 is kept and the NUL at 300 drops the rest up to 999; the NUL at
    // 1000 drops that block entirely; 2000 to 2998 is kept and just the NUL at 2999 goes; 3000 to
    // 3499 is whole. That makes 300 + 999 + 500 = 1,799 bytes.
    return body.substr(0, 300) + body.substr(2000, 999) + body.substr(3000);
}

// `count` header lines "X-Line-N: vvv" of `size` bytes each, CR LF included.
std::string ManyHeaderLines(std::size_t count, std::size_t size) {
    std::string lines;
    for (std::size_t i = 0; i < count; ++i) {
        std::string line = "X-Line-" + std::to_string(i) + ": ";
        line.append(size > line.size() + 3 ? size - line.size() - 2 : 1, 'v');
        lines += line + "\r\n";
    }
    return lines;
}

// One whole chunk of five bytes follows the head, so the chunked cases count from 5. The string is
// read inside setUp, not while the table is built, so the table may be built before it is
// initialised.
const std::string kChunkedHead =
    "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nabcde\r\n";

void AddStorageCases(std::vector<ContractCase>& cases) {
    // The page is stored by blocks of 1000 bytes, so the sizes lie just below, on and just above a
    // block's end, and some leave a last block partly filled.
    for (std::size_t size : {1u, 999u, 1000u, 1001u, 2000u, 2345u, 123457u}) {
        cases.push_back(Case(
            "Body" + std::to_string(size) + "Bytes",
            [size](ContractSites& s) {
                s.site.ServeBody("/page", SampleBody(size));
                ContractRequest request = Get(s.site.Url("/page"));
                request.oldPage = false;
                return request;
            },
            Whole(FileWith(SampleBody(size)))));
    }
    cases.push_back(Case(
        "EmptyBodyLeavesAnEmptyFileInPlaceOfTheOldOne",
        [](ContractSites& s) {
            // An empty answer is still a page: the file must exist with no bytes, which tells it
            // from a failure, where no file is left.
            s.site.ServeBody("/empty", "");
            return Get(s.site.Url("/empty"));
        },
        Whole(FileWith(""))));
    cases.push_back(Case(
        "NulCutsTheRestOfItsBlockOnly",
        [](ContractSites& s) {
            s.site.ServeBody("/whole", BodyWithNuls());
            return Get(s.site.Url("/whole"));
        },
        Whole(FileWith(StoredOfBodyWithNuls()))));
    // Pieces that straddle the block boundaries, so the transfer hands them over unaligned.
    cases.push_back(Case(
        "NulCutsTheRestOfItsBlockInPieces",
        [](ContractSites& s) {
            // The pieces end at 700, 1800 and 3050, so the boundary at 1000 falls in the second
            // piece and those at 2000 and 3000 in the third. The NUL at 300 comes in the first
            // piece, but what it drops runs on to 999 in the second, so the cut must be remembered
            // from one piece to the next.
            const std::string body = BodyWithNuls();
            s.site.ServeStalling("/pieces",
                                 {body.substr(0, 700), body.substr(700, 1100),
                                  body.substr(1800, 1250), body.substr(3050)},
                                 20ms);
            return Get(s.site.Url("/pieces"));
        },
        Whole(FileWith(StoredOfBodyWithNuls()))));
    cases.push_back(Case(
        "JapaneseFileName",
        [](ContractSites& s) {
            s.site.ServeBody("/ja", "<p>日本語</p>");
            ContractRequest request = Get(s.site.Url("/ja"));
            request.fileName = kJapanesePageName;
            request.oldPage = false;
            return request;
        },
        Whole(FileWith("<p>日本語</p>"))));
    cases.push_back(Case(
        "BodyUpToTheCapIsWhole",
        [](ContractSites& s) {
            // Exactly the cap is still allowed; one byte more is refused in
            // AnnouncedBodyOverTheCap. Sent in chunks, the body announces no length, so the
            // backend has to count what arrives.
            s.site.ServeLargeBody("/at-cap", 100'000, BodyLength::Chunked);
            DownloadLimits limits;
            limits.maxBodyBytes = 100'000;
            return Get(s.site.Url("/at-cap"), limits);
        },
        Whole(FileOfSize(100'000))));
    // The file cannot be made: the local disk's failure, never taken for the site's.
    cases.push_back(Case(
        "FileInAMissingFolderIsNoSiteFailure",
        [](ContractSites& s) {
            s.site.ServeBody("/page", SampleBody(3000));
            ContractRequest request = Get(s.site.Url("/page"));
            // The runner does not create this folder, and oldPage must be off, since writing the
            // earlier page would meet the same missing folder. One request is still expected, and
            // the failure is not retryable: asking the site again would not mend the disk.
            request.fileName = "missing-folder/tmp.dat";
            request.oldPage = false;
            return request;
        },
        Ended(DownloadStatus::StoreFailed, false, std::nullopt, "cannot store the page", NoFile(),
              1)));
}

void AddRequestCases(std::vector<ContractCase>& cases) {
    static const std::string kSearch =
        "/search/spots?utf8=%E2%9C%93&pref_code=13&category_code=01&commit=%E6%A4%9C%E7%B4%A2";
    cases.push_back(Case(
        "SendsExactlyTheFixedRequest",
        [](ContractSites& s) {
            s.site.ServeBody("/search/spots", "ok");
            return Get(s.site.Url(kSearch));
        },
        Whole(FileWith("ok")),
        [](const ContractSites& s) {
            const std::vector<RecordedRequest> requests = s.site.Requests();
            ASSERT_EQ(requests.size(), 1u);
            EXPECT_EQ(requests[0].method, "GET");
            EXPECT_EQ(requests[0].target, kSearch);
            EXPECT_EQ(requests[0].version, "HTTP/1.1");
            EXPECT_EQ(requests[0].headers, FixedHeaders(s.site.Host()));
        }));
    cases.push_back(Case(
        "FollowsRedirectsWithTheSameRequest",
        [](ContractSites& s) {
            s.site.Redirect("/old", "/moved", 301);
            s.site.Redirect("/moved", s.site.Url("/new"), 302);
            s.site.ServeBody("/new", "<h1>new page</h1>");
            return Get(s.site.Url("/old"));
        },
        Whole(FileWith("<h1>new page</h1>"), 3),
        [](const ContractSites& s) {
            std::vector<std::string> targets;
            for (const RecordedRequest& request : s.site.Requests()) {
                targets.push_back(request.target);
                EXPECT_EQ(request.headers, FixedHeaders(s.site.Host()));
            }
            EXPECT_EQ(targets, (std::vector<std::string>{"/old", "/moved", "/new"}));
        }));
    cases.push_back(Case(
        "IgnoresProxiesNamedInTheEnvironment",
        [](ContractSites& s) {
            s.site.ServeBody("/page", "direct");
            ContractRequest request = Get(s.site.Url("/page"));
            request.environmentProxy = "http://" + s.closed.Host();
            return request;
        },
        Whole(FileWith("direct"))));
    // The site stands in for the proxy: it gets the absolute address.
    cases.push_back(Case(
        "GoesThroughTheProxyOfTheRequest",
        [](ContractSites& s) {
            s.site.ServeBody("http://kestrova.invalid/page", "through the proxy");
            ContractRequest request = Get("http://kestrova.invalid/page?x=1");
            request.download.proxy = "http://" + s.site.Host();
            return request;
        },
        Whole(FileWith("through the proxy")),
        [](const ContractSites& s) {
            const std::vector<RecordedRequest> requests = s.site.Requests();
            ASSERT_EQ(requests.size(), 1u);
            EXPECT_EQ(requests[0].target, "http://kestrova.invalid/page?x=1");
            EXPECT_EQ(requests[0].Header("Host"), "kestrova.invalid");
            EXPECT_EQ(requests[0].Header("Accept-Language"), "ja-JP");
        }));
    // An explicit proxy is used for every host, whatever the environment exempts.
    for (const char* exempt : {"*", "127.0.0.1,kestrova.invalid"}) {
        cases.push_back(Case(
            std::string("GoesThroughTheProxyWhateverNoProxySays") +
                (exempt[0] == '*' ? "Everything" : "TheHosts"),
            [exempt](ContractSites& s) {
                s.site.ServeBody("http://kestrova.invalid/page", "through the proxy");
                ContractRequest request = Get("http://kestrova.invalid/page");
                request.download.proxy = "http://" + s.site.Host();
                request.environmentNoProxy = exempt;
                return request;
            },
            Whole(FileWith("through the proxy"))));
    }
    cases.push_back(Case(
        "AProxyThatRefusesIsAConnectionFailure",
        [](ContractSites& s) {
            s.site.ServeBody("/page", "direct");
            ContractRequest request = Get(s.site.Url("/page"));
            request.download.proxy = "http://" + s.closed.Host();
            return request;
        },
        Failure(true, "connection refused (proxy)", 0, 0)));
}

void AddFailureCases(std::vector<ContractCase>& cases) {
    const auto body = SampleBody(3455);
    DownloadLimits stall;
    stall.stallTimeout = 700ms;
    DownloadLimits cap;
    cap.maxBodyBytes = 100'000;
    DownloadLimits threeRedirects;
    threeRedirects.maxRedirects = 3;

    cases.push_back(Case(
        "RefusedConnection",
        [](ContractSites& s) { return Get("http://" + s.closed.Host() + "/page"); },
        Failure(true, "connection refused", 0, 0)));
    cases.push_back(Case(
        "HostNameNotFound", [](ContractSites&) { return Get("http://nonexistent.invalid/page"); },
        Failure(true, "host name not found", 0, 0)));
    cases.push_back(Case(
        "ResetBeforeAnyAnswer",
        [](ContractSites& s) {
            s.hostile.Script("/reset", {testsite::ResetBeforeAnswer()});
            return Get(s.hostile.Url("/reset"));
        },
        Failure(true, "connection closed before any answer", 0, 1)));
    cases.push_back(Case(
        "ClosedWithoutAnyAnswer",
        [](ContractSites& s) {
            s.site.CloseWithoutResponse("/closed");
            return Get(s.site.Url("/closed"));
        },
        Failure(true, "connection closed before any answer", 0, 1)));
    cases.push_back(Case(
        "ResetAfter1800Bytes",
        [body](ContractSites& s) {
            s.hostile.Script("/reset-at-1800", {testsite::ResetAfter(body, 1800)});
            return Get(s.hostile.Url("/reset-at-1800"));
        },
        Failure(true, "cut off after 1,800 of 3,455 bytes", 200, 1)));
    cases.push_back(Case(
        "CutAfterTheHeaders",
        [](ContractSites& s) {
            s.site.ServeCutBody("/headers-only", SampleBody(500), 0);
            return Get(s.site.Url("/headers-only"));
        },
        Failure(true, "cut off after 0 of 500 bytes", 200, 1)));
    cases.push_back(Case(
        "CutAfter2500Bytes",
        [body](ContractSites& s) {
            s.site.ServeCutBody("/cut", body, 2500);
            return Get(s.site.Url("/cut"));
        },
        Failure(true, "cut off after 2,500 of 3,455 bytes", 200, 1)));
    // A chunked body is whole only when its last chunk ends it; the connection's end before it
    // cuts it off, in a chunk or between chunks, and a size line the promised bytes do not
    // follow is no end either.
    const struct {
        const char* name;
        const char* moreChunks;  // after one of "abcde"
        ContractResult expected;
    } chunked[] = {
        {"ChunksEndEarly", "", Failure(true, "cut off after 5 bytes", 200, 1)},
        {"ChunkCutInItsMiddle", "a\r\nfgh", Failure(true, "cut off after 8 bytes", 200, 1)},
        {"ChunkLongerThanItsData", "10\r\nabc\r\n0\r\n\r\n",
         Failure(true, "cut off after 15 bytes", 200, 1)},
        {"BadChunkSize", "zz\r\nabc\r\n0\r\n\r\n",
         Failure(true, "broken chunked encoding after 5 bytes", 200, 1)},
        {"ChunksEndedByTheLastChunk", "3\r\nfgh\r\n0\r\n\r\n", Whole(FileWith("abcdefgh"))},
    };
    for (const auto& c : chunked) {
        cases.push_back(Case(
            c.name,
            [more = std::string(c.moreChunks)](ContractSites& s) {
                s.hostile.Script("/chunked", {testsite::RawAnswer(kChunkedHead + more)});
                return Get(s.hostile.Url("/chunked"));
            },
            c.expected));
    }
    cases.push_back(Case(
        "SilentAfterTheHeaders",
        [stall](ContractSites& s) {
            s.site.ServeStalling("/silent", {"", "too late"}, 20s);
            return Get(s.site.Url("/silent"), stall);
        },
        Failure(true, "no data for 0.7 s", 200, 1)));
    cases.push_back(Case(
        "StallInTheBody",
        [body, stall](ContractSites& s) {
            s.site.ServeStalling("/stall", {body.substr(0, 1500), body.substr(1500)}, 20s);
            return Get(s.site.Url("/stall"), stall);
        },
        Failure(true, "no data for 0.7 s", 200, 1)));
    cases.push_back(Case(
        "RedirectLoopEndsAfterTenFollows",
        [](ContractSites& s) {
            s.site.RedirectLoop("/loop");
            return Get(s.site.Url("/loop"));
        },
        Failure(false, "too many redirects", std::nullopt, 11)));
    cases.push_back(Case(
        "RedirectLoopEndsAfterTheAllowedFollows",
        [threeRedirects](ContractSites& s) {
            s.site.RedirectLoop("/loop");
            return Get(s.site.Url("/loop"), threeRedirects);
        },
        Failure(false, "too many redirects", std::nullopt, 4)));
    const struct {
        const char* name;
        std::string (*location)(const ContractSites&);
    } otherSchemes[] = {
        {"RedirectToFtp",
         [](const ContractSites& s) { return "ftp://" + s.site.Host() + "/page"; }},
        {"RedirectToAFile",
         [](const ContractSites&) { return std::string("file:///etc/hostname"); }},
    };
    for (const auto& other : otherSchemes) {
        cases.push_back(Case(
            other.name,
            [location = other.location](ContractSites& s) {
                s.site.Redirect("/elsewhere", location(s));
                return Get(s.site.Url("/elsewhere"));
            },
            Failure(false, "not an http or https address", std::nullopt, 1)));
    }
    // A relative target is resolved against the page that answered; its fragment is dropped.
    cases.push_back(Case(
        "RedirectToARelativePath",
        [](ContractSites& s) {
            s.site.Redirect("/a/b", "../c/d?x=1#part");
            s.site.ServeBody("/c/d", "resolved");
            return Get(s.site.Url("/a/b"));
        },
        Whole(FileWith("resolved"), 2), LastTargetIs(2, "/c/d?x=1")));
    cases.push_back(Case(
        "RedirectToAnAddressWithATab",
        [](ContractSites& s) {
            s.site.Redirect("/tab", "/spot/1\t2");
            return Get(s.site.Url("/tab"));
        },
        Failure(false, "not a valid address", std::nullopt, 1)));
    // What no request line can carry is refused before anything is sent; a fragment names a
    // place in the page, which the site never sees.
    for (const char* path : {"/spot/1\t2", "/spot/1 2", "/spot/1\r\nX: 2"}) {
        cases.push_back(Case(
            std::string(path[7] == '\t'  ? "RawTab"
                        : path[7] == ' ' ? "Blank"
                                         : "LineBreak") +
                "InTheAddress",
            [path](ContractSites& s) {
                s.site.ServeBody("/spot/1", "refused");
                return Get(s.site.Url(path));
            },
            Failure(false, "not a valid address", 0, 0)));
    }
    // Bytes above 0x7F go out percent-encoded, the same bytes on every platform.
    cases.push_back(Case(
        "JapaneseInTheAddress",
        [](ContractSites& s) {
            s.site.ServeBody("/spot/日本", "encoded");  // the server matches the decoded path
            return Get(s.site.Url("/spot/日本?q=東"));
        },
        Whole(FileWith("encoded")), LastTargetIs(1, "/spot/%E6%97%A5%E6%9C%AC?q=%E6%9D%B1")));
    cases.push_back(Case(
        "FragmentInTheAddress",
        [](ContractSites& s) {
            s.site.ServeBody("/page", "fragment");
            return Get(s.site.Url("/page#part"));
        },
        Whole(FileWith("fragment")), LastTargetIs(1, "/page")));
    // A head over 100 KiB is refused, in one line or in many, and asked once.
    const struct {
        const char* name;
        std::string head;
        ContractResult expected;
    } heads[] = {
        {"HugeHeaderLine", "X-Huge: " + std::string(200'000, 'a') + "\r\n",
         Failure(false, "headers larger than 100 KiB", 200, 1)},
        {"ManyHeaderLines", ManyHeaderLines(1'200, 100),
         Failure(false, "headers larger than 100 KiB", 200, 1)},
        {"HeadJustUnderTheBound", ManyHeaderLines(900, 100), Whole(FileWith("ok"))},
        {"UnaskedGzip", "Content-Encoding: gzip\r\n",
         Failure(false, "compressed answer that was not asked for", 200, 1)},
        {"IdentityEncoding", "Content-Encoding: identity\r\n", Whole(FileWith("ok"))},
    };
    for (const auto& head : heads) {
        cases.push_back(Case(
            head.name,
            [text = head.head](ContractSites& s) {
                s.hostile.Script("/head", {testsite::RawAnswer("HTTP/1.1 200 OK\r\n" + text +
                                                               "Content-Length: 2\r\n\r\nok")});
                return Get(s.hostile.Url("/head"));
            },
            head.expected));
    }
    // No status line, or one that is not HTTP's: asked once.
    for (const char* answer : {"<html><body>no status line</body></html>\n",
                               "HTTP/1.1 2x0 OK\r\nContent-Length: 2\r\n\r\nok",
                               "FOO 200 OK\r\nContent-Length: 2\r\n\r\nok"}) {
        cases.push_back(Case(
            std::string(answer[0] == '<'   ? "NoStatusLine"
                        : answer[0] == 'H' ? "StatusNotANumber"
                                           : "NotHttpInTheStatusLine"),
            [answer](ContractSites& s) {
                s.hostile.Script("/noise", {testsite::RawAnswer(answer)});
                return Get(s.hostile.Url("/noise"));
            },
            Failure(false, "not an HTTP answer", 0, 1)));
    }
    // A reset is told by where it came: in the head, right after it, or in the body.
    cases.push_back(Case(
        "ResetInTheHeaders",
        [](ContractSites& s) {
            s.hostile.Script(
                "/reset",
                {testsite::RawAnswerThenReset("HTTP/1.1 200 OK\r\nContent-Length: 10\r\nX-A: b")});
            return Get(s.hostile.Url("/reset"));
        },
        Failure(true, "cut off in the headers", std::nullopt, 1)));
    cases.push_back(Case(
        "ResetRightAfterTheHeaders",
        [](ContractSites& s) {
            s.hostile.Script(
                "/reset",
                {testsite::RawAnswerThenReset("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n")});
            return Get(s.hostile.Url("/reset"));
        },
        Failure(true, "cut off after 0 of 10 bytes", 200, 1)));
    // A TLS handshake with a server that speaks plain HTTP: the platform's TLS fails it.
    cases.push_back(Case(
        "SecureConnectionToAPlainServer",
        [](ContractSites& s) { return Get("https://" + s.site.Host() + "/page"); },
        Failure(true, "the secure connection failed", 0)));
    cases.push_back(Case(
        "FtpAddress", [](ContractSites& s) { return Get("ftp://" + s.site.Host() + "/page"); },
        Failure(false, "not an http or https address", 0, 0)));
    cases.push_back(Case(
        "AnnouncedBodyOverTheCap",
        [cap](ContractSites& s) {
            s.site.ServeLargeBody("/announced", 100'001, BodyLength::Announced);
            return Get(s.site.Url("/announced"), cap);
        },
        Failure(false, "larger than 100,000 bytes", 200, 1)));
    cases.push_back(Case(
        "ChunkedBodyOverTheCap",
        [cap](ContractSites& s) {
            s.site.ServeLargeBody("/chunked", 250'000, BodyLength::Chunked);
            return Get(s.site.Url("/chunked"), cap);
        },
        Failure(false, "larger than 100,000 bytes", 200, 1)));
    for (int status : {404, 500, 503}) {
        cases.push_back(Case(
            "Status" + std::to_string(status),
            [status](ContractSites& s) {
                s.site.ServeBody("/status", "<h1>error</h1>", status);
                return Get(s.site.Url("/status"));
            },
            Failure(status != 404, "HTTP " + std::to_string(status), status, 1)));
    }
}

// A site that keeps sending a little forever: the attempt still ends on its own, and a stop
// ends it at once.
void AddBoundCases(std::vector<ContractCase>& cases) {
    DownloadLimits slowIsOk;  // the trickle and the headers bring about 10 and 220 bytes/s
    // Something arrives each 100 ms, so the 5 s stall bound stays quiet and the speed bound of
    // 1,000 bytes/s, measured over 1 s, ends the attempt.
    slowIsOk.stallTimeout = 5s;
    slowIsOk.lowSpeedWindow = 1s;
    slowIsOk.lowSpeedBytesPerSecond = 1000;
    // Both answers bring more than 1 byte/s, so the speed bound is met and the total time of 1.5 s
    // is what ends the attempt.
    DownloadLimits shortTotal = slowIsOk;
    shortTotal.lowSpeedBytesPerSecond = 1;
    shortTotal.totalTimeout = 1500ms;
    const struct {
        const char* name;
        testsite::HostileScript (*answer)();
    } endless[] = {
        {"Trickle", [] { return testsite::Trickle(SampleBody(3000), 100ms); }},
        {"EndlessHeaders", [] { return testsite::EndlessHeaders(100ms); }},
    };
    for (const auto& answer : endless) {
        const auto serve = [answer](ContractSites& s, const DownloadLimits& limits) {
            s.hostile.Script("/slow", {answer.answer()});
            return Get(s.hostile.Url("/slow"), limits);
        };
        cases.push_back(Case(
            std::string(answer.name) + "SlowerThanTheLeastSpeed",
            [serve, slowIsOk](ContractSites& s) { return serve(s, slowIsOk); },
            Failure(true, "slower than 1,000 bytes/s for 1 s", std::nullopt, 1)));
        cases.push_back(Case(
            std::string(answer.name) + "LongerThanTheWholeTime",
            [serve, shortTotal](ContractSites& s) { return serve(s, shortTotal); },
            Failure(true, "not finished after 1.5 s", std::nullopt, 1)));
    }
    // 100,000 header lines at once: the head's bound refuses them at once, not a time bound.
    cases.push_back(Case(
        "VeryManyHeaderLines",
        [](ContractSites& s) {
            // Lines of 14 to 17 bytes make at least 1.4 million bytes, well over 102,400. The
            // normal result does not reach the 2 s stall bound; it matters to the result recorded
            // for Wine.
            s.hostile.Script(
                "/many", {testsite::RawAnswer("HTTP/1.1 200 OK\r\n" + ManyHeaderLines(100'000, 14) +
                                              "Content-Length: 2\r\n\r\nok")});
            DownloadLimits limits;
            limits.stallTimeout = 2s;
            return Get(s.hostile.Url("/many"), limits);
        },
        Failure(false, "headers larger than 100 KiB", 200, 1)));
    // The stop comes at 1.5 s, between two sends: the trickle sends each second, the headers each
    // 20 s. A backend that looked at the stop just when bytes arrive would hold the headers case
    // far beyond the 5 s that RunContractCase allows.
    const struct {
        const char* name;
        testsite::HostileScript (*answer)();
    } stoppable[] = {
        {"StopEndsATrickle", [] { return testsite::Trickle(SampleBody(3000), 1s); }},
        {"StopEndsEndlessHeaders", [] { return testsite::EndlessHeaders(20s); }},
    };
    for (const auto& answer : stoppable) {
        cases.push_back(Case(
            answer.name,
            [answer](ContractSites& s) {
                s.hostile.Script("/slow", {answer.answer()});
                ContractRequest request = Get(s.hostile.Url("/slow"));
                request.stopAfter = 1500ms;
                return request;
            },
            Stopped(1)));
    }
}

// Three attempts in all for what another attempt may mend, each a fresh identical request;
// anything else is asked once. A stop ends a wait between attempts at once.
void AddRetryCases(std::vector<ContractCase>& cases) {
    const RetryWaits quick{10ms, 20ms};
    const std::string busy = "<h1>busy</h1>";
    const struct {
        const char* name;
        // A script with one answer repeats it, so a single 503 serves three requests.
        // RetryMendsABusySite lists its three, to turn to 200 on the last attempt.
        std::vector<testsite::HostileScript> answers;
        ContractResult expected;
    } retried[] = {
        {"RetryMendsABusySite",
         {testsite::PlainAnswer(503, busy), testsite::PlainAnswer(503, busy),
          testsite::PlainAnswer(200, "<h1>page</h1>")},
         Whole(FileWith("<h1>page</h1>"), 3)},
        {"RetryGivesUpOnAnAlwaysBusySite",
         {testsite::PlainAnswer(503, busy)},
         Failure(true, "HTTP 503", 503, 3)},
        {"RetryGivesUpOnResets",
         {testsite::ResetBeforeAnswer()},
         Failure(true, "connection closed before any answer", 0, 3)},
        {"NoRetryForAMissingPage",
         {testsite::PlainAnswer(404, "<h1>gone</h1>")},
         Failure(false, "HTTP 404", 404, 1)},
    };
    for (const auto& c : retried) {
        cases.push_back(Case(
            c.name,
            [answers = c.answers, quick](ContractSites& s) {
                s.hostile.Script("/page", answers);
                ContractRequest request = Get(s.hostile.Url("/page"));
                request.retries = quick;
                return request;
            },
            c.expected));
    }
    cases.push_back(Case(
        "StopEndsARetryWait",
        [](ContractSites& s) {
            // The first attempt fails at once and the 60 s wait begins, so the stop at 300 ms
            // falls inside it. The result is then the stop, not the HTTP 503 before it, and the
            // count of 1 shows that no second attempt went out.
            s.hostile.Script("/busy", {testsite::PlainAnswer(503, "busy")});
            ContractRequest request = Get(s.hostile.Url("/busy"));
            request.retries = RetryWaits{60s, 60s};
            request.stopAfter = 300ms;
            return request;
        },
        Stopped(1)));
}

std::vector<ContractCase> MakeContract() {
    std::vector<ContractCase> cases;
    AddStorageCases(cases);
    AddRequestCases(cases);
    AddFailureCases(cases);
    AddBoundCases(cases);
    AddRetryCases(cases);
    return cases;
}

// A case scripts at most one of the two servers and the other adds 0, so one sum serves for both.
// The closed host receives nothing to count.
std::size_t RequestsReceived(const ContractSites& sites) {
    return sites.site.Requests().size() + sites.hostile.Targets().size();
}

void ExpectFile(const std::filesystem::path& path, const FileAfter& expected) {
    if (!expected.exists) {
        EXPECT_FALSE(std::filesystem::exists(path)) << "a failed page left a file";
        return;
    }
    // Ends this function when no file is there, so the reads below do not run on a missing one;
    // the caller goes on with its other checks.
    ASSERT_TRUE(std::filesystem::is_regular_file(path));
    if (expected.bytes) {
        EXPECT_EQ(ReadFileBytes(path), *expected.bytes);
    }
    if (expected.size) {
        EXPECT_EQ(std::filesystem::file_size(path), *expected.size);
    }
}

}  // namespace

// The table is built on the first call and lives until the program ends, so callers may hold the
// reference.
const std::vector<ContractCase>& DownloadContract() {
    static const std::vector<ContractCase> cases = MakeContract();
    return cases;
}

void RunContractCase(const ContractCase& contractCase, const Attempt& attempt) {
    const ContractResult& expected = contractCase.expected;
    ContractSites sites;
    const ContractRequest request = contractCase.setUp(sites);
    TempFolder dir;
    const std::filesystem::path file = dir.Path() / PathFromText(request.fileName);
    if (request.oldPage) {
        WriteFileBytes(file, "the previous page");
    }

    const AttemptOutcome outcome = attempt(request, file);

    const DownloadResult& result = outcome.result;
    EXPECT_EQ(result.status, expected.status);
    if (expected.reason) {
        EXPECT_EQ(result.reason, *expected.reason);
    } else {
        EXPECT_FALSE(result.reason.empty());
    }
    EXPECT_EQ(result.retryable, expected.retryable);
    if (expected.httpStatus) {
        EXPECT_EQ(result.httpStatus, *expected.httpStatus);
    }
    ExpectFile(file, expected.file);
    if (expected.requests) {
        EXPECT_EQ(RequestsReceived(sites), *expected.requests);
    }
    if (request.stopAfter) {
        ASSERT_TRUE(outcome.stopToEnd.has_value()) << "the stop check was never asked";
        EXPECT_LT(*outcome.stopToEnd, 5s);  // at once, with room for a busy machine
    }
    if (contractCase.alsoCheck) {
        contractCase.alsoCheck(sites);
    }
}

std::string ContractCaseName(const testing::TestParamInfo<ContractCase>& info) {
    return info.param.name;
}

// googletest finds this by argument-dependent lookup; without it a message about a case would show
// the object as raw bytes.
void PrintTo(const ContractCase& contractCase, std::ostream* out) {
    *out << contractCase.name;
}

}  // namespace kestrova::test
