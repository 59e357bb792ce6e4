// The addresses a download sends: checked and put in one form before anything goes out, and
// redirect targets resolved the standard way.
#include "download/download_address.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "download/download.h"
#include "tests/support/temp_folder.h"
#include "testsite/site_server.h"

namespace kestrova::test {
namespace {

// A redirect's target, resolved against the page that answered (the examples of RFC 3986,
// section 5.4, on the site's own host): the request that follows is for exactly that target.
TEST(RedirectTarget, IsResolvedTheStandardWay) {
    const struct {
        const char* reference;
        const char* requested;
    } cases[] = {
        {"g", "/b/c/g"},
        {"./g", "/b/c/g"},
        {"g/", "/b/c/g/"},
        {"/g", "/g"},
        {"?y", "/b/c/d;p?y"},
        {"g?y", "/b/c/g?y"},
        {"g?y#s", "/b/c/g?y"},
        {".", "/b/c/"},
        {"..", "/b/"},
        {"../g", "/b/g"},
        {"../..", "/"},
        {"../../../g", "/g"},
        {"/./g", "/g"},
        {"/../g", "/g"},
        {"g.", "/b/c/g."},
        {"..g", "/b/c/..g"},
        {"./../g", "/b/g"},
        {"g/../h", "/b/c/h"},
        {"g;x=1/../y", "/b/c/y"},
        {"g?y/./x", "/b/c/g?y/./x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reference);
        testsite::SiteServer site{nullptr};
        site.Redirect("/b/c/d;p", c.reference);
        TempFolder dir;

        DownloadToFile({site.Url("/b/c/d;p?q"), "", {}}, dir / "page", {});

        const std::vector<testsite::RecordedRequest> requests = site.Requests();
        ASSERT_GE(requests.size(), 2u);
        EXPECT_EQ(requests[1].target, c.requested);
    }
}

TEST(AddressToSend, PutsEveryAddressInTheFormThatGoesOut) {
    const struct {
        const char* url;
        const char* sent;  // empty when refused
        const char* refusal;
    } cases[] = {
        {"http://site/spot/1", "http://site/spot/1", ""},
        {"HTTPS://site:8443/a?b=c", "https://site:8443/a?b=c", ""},
        {"http://site", "http://site/", ""},
        {"http://site/page#part", "http://site/page", ""},
        {"http://site/\xE6\x97\xA5?q=\xE6\x9D\xB1", "http://site/%E6%97%A5?q=%E6%9D%B1", ""},
        {"http://site/a%20b", "http://site/a%20b", ""},
        {"http://site/a\tb", "", "not a valid address"},
        {"http://site/a b", "", "not a valid address"},
        {"http://site/a\x7F", "", "not a valid address"},
        {"http://site/a\r\nHost: other", "", "not a valid address"},
        {"http:///path", "", "not a valid address"},
        {"http://:80/path", "", "not a valid address"},
        {"http://\xE6\x97\xA5.jp/", "", "not a valid address"},
        {"/relative/path", "", "not a valid address"},
        {"ftp://site/file", "", "not an http or https address"},
        {"file:///etc/hostname", "", "not an http or https address"},
    };
    for (const auto& c : cases) {
        const std::variant<std::string, DownloadResult> address = AddressToSend(c.url);
        if (*c.sent != '\0') {
            // std::get throws on the wrong alternative, so the kind is asserted first, which ends
            // the test at the first row of the wrong kind.
            ASSERT_TRUE(std::holds_alternative<std::string>(address)) << c.url;
            EXPECT_EQ(std::get<std::string>(address), c.sent);
        } else {
            ASSERT_TRUE(std::holds_alternative<DownloadResult>(address)) << c.url;
            const DownloadResult& refused = std::get<DownloadResult>(address);
            EXPECT_EQ(refused.reason, c.refusal) << c.url;
            // A refused address would be refused again the same way, so no retry is offered.
            EXPECT_FALSE(refused.retryable) << c.url;
        }
    }
}

}  // namespace
}  // namespace kestrova::test
