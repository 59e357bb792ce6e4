#include "site/next_page_link.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/temp_folder.h"

namespace kestrova::test {
namespace {

constexpr const char* kHost = "127.0.0.1:8470";

std::optional<std::string> NextOf(const std::string& bytes) {
    TempFolder dir;
    WriteFileBytes(dir.Path() / "page.html", bytes);
    PageLines page;
    LoadPageLines(page, dir.Path() / "page.html");
    return NextPageTarget(page, kHost);
}

TEST(NextPageLink, OnlyARelNextLinkToThisSitesSearchCounts) {
    const std::string next = "/search/spots?utf8=%E2%9C%93&pref_code=13&page=2";
    struct Case {
        std::string page;
        std::optional<std::string> target;
    } cases[] = {
        {"<a href=\"/search/spots?utf8=%E2%9C%93&amp;pref_code=13&amp;page=2\" "
         "rel=\"next\">次へ</a>",
         next},
        {"  <li><a rel=\"nofollow next\" href=\"" + next + "\">›</a></li>", next},
        {"<A REL='Next' HREF=" + next + ">", next},
        {"<link rel=\"next\" href=\"http://127.0.0.1:8470" + next + "\">", next},
        {"<a href=\"HTTP://127.0.0.1:8470" + next + "\" rel=\"prev next\">", next},
        // A tag in the middle of a line, after others.
        {"<nav><a href=\"/x\">1</a> <a href=\"" + next + "\" rel=next>2</a></nav>", next},
        // Only "&amp;" is read as "&": the rest of the href is the request exactly.
        {"<a rel=\"next\" href=\"/search/spots?q=%20&amp;amp;&lt;\">",
         "/search/spots?q=%20&amp;&lt;"},
        // Numbered links and 次へ without rel are no pager.
        {"<a href=\"" + next + "\">2</a>\n<a href=\"" + next + "\">次へ</a>", std::nullopt},
        {"<a href=\"" + next + "\" class=\"next\">次へ</a>", std::nullopt},
        {"<a href=\"" + next + "\" rel=\"nextpage\">次へ</a>", std::nullopt},
        {"<a href=\"" + next + "\" data-rel=\"next\">次へ</a>", std::nullopt},
        {"<area rel=\"next\" href=\"" + next + "\">", std::nullopt},
        {"<abbr rel=\"next\" href=\"" + next + "\">", std::nullopt},
        // Another host, another path, another scheme, a path that only begins alike.
        {"<a rel=\"next\" href=\"http://other.example" + next + "\">", std::nullopt},
        {"<a rel=\"next\" href=\"http://127.0.0.1:8471" + next + "\">", std::nullopt},
        {"<a rel=\"next\" href=\"http://127.0.0.1:8470.other.example" + next + "\">", std::nullopt},
        {"<a rel=\"next\" href=\"//127.0.0.1:8470" + next + "\">", std::nullopt},
        {"<a rel=\"next\" href=\"https://127.0.0.1:8470" + next + "\">", std::nullopt},
        {"<a rel=\"next\" href=\"/search/spotsx?page=2\">", std::nullopt},
        {"<a rel=\"next\" href=\"/spot/12\">", std::nullopt},
        {"<a rel=\"next\" href=\"search/spots?page=2\">", std::nullopt},
        {"<a rel=\"next\">次へ</a>", std::nullopt},
        // The first rel="next" tag is the page's next link, even when it leads elsewhere.
        {"<link rel=\"next\" href=\"http://other.example" + next + "\">\n<a rel=\"next\" href=\"" +
             next + "\">",
         std::nullopt},
        {"<a rel=\"next\" href=\"" + next + "\">\n<a rel=\"next\" href=\"/search/spots?page=9\">",
         next},
        // A tag is read on its own line.
        {"<a rel=\"next\"\nhref=\"" + next + "\">", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextOf(c.page), c.target) << c.page;
}

}  // namespace
}  // namespace kestrova::test
