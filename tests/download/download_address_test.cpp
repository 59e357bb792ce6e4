// The addresses every backend sends: checked and put in one form before anything goes out, and
// redirect targets resolved the standard way (the examples of RFC 3986, section 5.4).
#include "download/download_address.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace kestrova::test {
namespace {

TEST(ResolveReference, FollowsTheStandardExamples) {
    // A relative path replaces what follows the base's last slash, so "../g" starts from /b/c/ and
    // gives /b/g. A ".." beyond the root is dropped, dot segments in a query are left alone, and a
    // fragment is kept here, where AddressToSend removes it.
    const std::string base = "http://a/b/c/d;p?q";
    const struct {
        const char* reference;
        const char* resolved;
    } cases[] = {
        {"g:h", "g:h"},
        {"g", "http://a/b/c/g"},
        {"./g", "http://a/b/c/g"},
        {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"},
        {"//g", "http://g"},
        {"?y", "http://a/b/c/d;p?y"},
        {"g?y", "http://a/b/c/g?y"},
        {"#s", "http://a/b/c/d;p?q#s"},
        {"g?y#s", "http://a/b/c/g?y#s"},
        {"", "http://a/b/c/d;p?q"},
        {".", "http://a/b/c/"},
        {"..", "http://a/b/"},
        {"../g", "http://a/b/g"},
        {"../..", "http://a/"},
        {"../../../g", "http://a/g"},
        {"/./g", "http://a/g"},
        {"/../g", "http://a/g"},
        {"g.", "http://a/b/c/g."},
        {"..g", "http://a/b/c/..g"},
        {"./../g", "http://a/b/g"},
        {"g/../h", "http://a/b/c/h"},
        {"g;x=1/../y", "http://a/b/c/y"},
        {"g?y/./x", "http://a/b/c/g?y/./x"},
        {"http://other:8080/x/../y", "http://other:8080/y"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolveReference(base, c.reference), c.resolved) << c.reference;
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
