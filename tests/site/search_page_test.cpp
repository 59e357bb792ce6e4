#include "site/search_page.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/cp932.h"
#include "tests/support/temp_folder.h"

namespace kestrova::test {
namespace {

PageLines PageOf(const std::string& bytes) {
    TempFolder dir;
    WriteFileBytes(dir.Path() / "page.html", bytes);
    PageLines page;
    LoadPageLines(page, dir.Path() / "page.html");
    return page;
}

// No count line at all (nothing): the page is not a results page. A count line whose number
// does not parse still reads as 0 hits.
TEST(SearchPage, HitCountComesFromTheFirstH3LineWithACount) {
    struct Case {
        const char* page;
        std::optional<std::int32_t> hits;
    } cases[] = {
        {"<h3>1,234件</h3>", 1234},
        {"<h1>x</h1>\n  <h3><span>12</span>件中1-10件を表示</h3>", 12},
        {"<h3>該当なし</h3>\n<h3>5件</h3>\n<h3>9件</h3>", 5},
        {"<h3 class=\"count\">7件</h3>", std::nullopt},  // a count line's tag has no attributes
        {"<h3>12 件</h3>\n<h3>4件</h3>", 0},  // a blank before 件 does not parse; the scan ends
        {"<h3>約10件</h3>", 0},
        {"<h3>１２件</h3>", 0},  // full-width digits
        {"<h3>0件</h3>", 0},
        {"<h3>-3件</h3>", -3},
        {"<h3>5件\xE3</h3>\n<h3>6件</h3>", 6},  // malformed UTF-8 converts to nothing
        {"<h3>該当なし</h3>", std::nullopt},
        {"7件", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseHitCount(PageOf(c.page), [] { return false; }), c.hits) << c.page;
}

TEST(SearchPage, StopEndsTheHitCountScan) {
    const PageLines page = PageOf("<p>\n<p>\n<h3>3件</h3>\n");
    int polls = 0;
    EXPECT_EQ(ParseHitCount(page, [&] { return ++polls >= 2; }), std::nullopt);
    EXPECT_EQ(polls, 2);
}

TEST(SearchPage, SpotPathRunsFromTheLinesFirstSlashToTheNextQuote) {
    struct Case {
        const char* line;
        std::optional<std::string> path;
    } cases[] = {
        {"<a href=\"/spot/12345\">山田保険</a>", "spot/12345"},
        {"   <a href=\"/spot/0012\" class=\"x\">", "spot/0012"},
        {"<a class=\"a/b\" href=\"/spot/7\">", "b"},
        {"<a href=\"https://other/spot/7\">", "/other/spot/7"},
        {"<a title=\"あ\" href=\"/spot/9\">", "spot/9"},
        {"<A HREF=\"/spot/1\">", std::nullopt},
        {"<area href=\"/spot/1\">", std::nullopt},
        {"<li><a href=\"/spot/1\">", std::nullopt},
        {"<a href=\"/shop/1\">", std::nullopt},
        {"<a href=/spot/1>", std::nullopt},
        {"<a href=\"/spot/1\">\xE3", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpotPathOfLink(c.line), c.path) << c.line;
}

}  // namespace
}  // namespace kestrova::test
