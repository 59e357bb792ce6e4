#include "cli/terminal_observer.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrova::test {
namespace {

TEST(ProgressLine, FillsBySearchesAndTheSpotsOfTheCurrentOneAndFitsTheTerminal) {
    const std::string status = "東京都 - 代理店 取得中 2/4件";  // 29 columns wide
    struct Case {
        std::int32_t steps, total, done, hits;
        std::string status;
        int columns;
        std::string line;
    } cases[] = {
        {1, 4, 0, 0, "", 80, "[--------------------] 1/4"},
        {3, 4, 2, 4, status, 80, "[############--------] 3/4  " + status},
        {4, 4, 4, 4, status, 80, "[####################] 4/4  " + status},
        {1, 1, 9, 0, status, 80, "[--------------------] 1/1  " + status},
        {3, 4, 2, 4, status, 56, status},
        {3, 4, 2, 4, status, 20, "[############--------] 3/4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgressLine(c.steps, c.total, c.done, c.hits, c.status, c.columns), c.line);
}

}  // namespace
}  // namespace kestrova::test
