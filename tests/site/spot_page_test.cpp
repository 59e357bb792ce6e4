#include "site/spot_page.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/cp932.h"
#include "common/page_lines.h"

namespace kestrova::test {
namespace {

const std::filesystem::path kDataDir = KESTROVA_SPOT_PAGES;

TEST(SpotPage, LabelsMapToTheirColumnsByWholeText) {
    struct Case {
        const char* labelUtf8;
        std::int32_t column;
    } cases[] = {
        {"保険会社名/分類", 4},
        {"住所", 5},
        {"電話番号", 6},
        {"FAX", 7},
        {"営業時間", 8},
        {"定休日", 9},
        {"アクセス、行き方", 10},
        {"駐車場", 11},
        {"その他のサービス", 12},
        {"特記事項", 13},
        {"コメント", 14},
        {"更新日", 15},
        {"FAX番号", -1},
        {"住所 ", -1},
        {"fax", -1},
        {"", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LabelColumn(Utf8ToCp932(c.labelUtf8)), c.column) << c.labelUtf8;
}

TEST(SpotPage, CodeIsThePathAfterItsFirstSlash) {
    EXPECT_EQ(SpotCode("spot/0012"), "0012");
    EXPECT_EQ(SpotCode("spot/a/b"), "a/b");
    EXPECT_EQ(SpotCode("spot12"), "");
    EXPECT_EQ(SpotCode("spot/"), "");
    EXPECT_EQ(SpotCode(""), "");
}

}  // namespace
}  // namespace kestrova::test
