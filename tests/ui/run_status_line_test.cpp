// The status line the window writes from the engine's progress, and when it changes.
#include "ui/run_status_line.h"

#include <gtest/gtest.h>

#include <QString>
#include <vector>

namespace kestrova::test {
namespace {

TEST(RunStatusLineTest, NamesTheSearchAndCountsItsSpots) {
    const SearchStart hokkaido{1, 3, "北海道", "01", "代理店", "01"};
    const struct {
        SearchStart search;
        std::int32_t hits;
        std::int32_t spots;
        std::vector<const char*> lines;  // shown in turn
    } cases[] = {
        {hokkaido,
         3,
         3,
         {"北海道 - 代理店 取得中 1/3件", "北海道 - 代理店 取得中 2/3件",
          "北海道 - 代理店 取得中 3/3件"}},
        {hokkaido, 1004, 1, {"北海道 - 代理店 取得中 1/1004件"}},
        // No hits (or no page): the line comes with the count, as no spot follows.
        {hokkaido, 0, 0, {"北海道 - 代理店 取得中 0/0件"}},
        {SearchStart{}, 0, 0, {"全都道府県 - 全分類 取得中 0/0件"}},
        {hokkaido, -3, 0, {"北海道 - 代理店 取得中 0/-3件"}},
        // Hits stated but no spot linked: the line stays as it was.
        {hokkaido, 5, 0, {}},
    };
    for (const auto& c : cases) {
        RunStatusLine status;
        status.SearchStarted(c.search);
        std::vector<QString> shown;
        if (const std::optional<QString> line = status.HitsCounted(c.hits)) {
            shown.push_back(*line);
        }
        for (std::int32_t done = 1; done <= c.spots; ++done) {
            shown.push_back(status.SpotDone(done));
        }
        std::vector<QString> expected;
        for (const char* line : c.lines) {
            expected.push_back(QString::fromUtf8(line));
        }
        EXPECT_EQ(shown, expected) << c.hits;
    }
}

}  // namespace
}  // namespace kestrova::test
