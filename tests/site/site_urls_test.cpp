/*
 * Checks the site's addresses against strings written out in full, so a change in parameter order
 * or percent-encoding shows up as a mismatch.
 */
#include "site/site_urls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrova::test {
namespace {

TEST(SiteUrls, QueryUsesTwoDigitPrefectureAndTheCategoryCode) {
    // Both arguments count from zero: prefecture 12 becomes "13", one higher and padded to two
    // digits.
    EXPECT_EQ(BuildQuery(12, 0), "&pref_code=13&category_code=01");
    EXPECT_EQ(BuildQuery(46, 8), "&pref_code=47&category_code=99");
    EXPECT_EQ(BuildQuery(0, 6), "&pref_code=01&category_code=08");
    // The codes skip 07 and jump from 09 to 99, so index 6 gives "08"; index 9, past the last,
    // gives an empty string.
    const std::vector<std::string> codes = {"01", "02", "03", "04", "05",
                                            "06", "08", "09", "99", ""};
    for (int i = 0; i < static_cast<int>(codes.size()); ++i)
        EXPECT_EQ(CategoryCode(i), codes[static_cast<std::size_t>(i)]);
    EXPECT_EQ(CategoryCode(-1), "");
    EXPECT_EQ(PrefectureCode(0), "01");
    EXPECT_EQ(PrefectureCode(46), "47");
}

TEST(SiteUrls, SearchAndSpotPagesLiveUnderTheSameHost) {
    EXPECT_EQ(SearchUrl("h:1", ""),
              "http://h:1/search/spots?utf8=%E2%9C%93&commit=%E6%A4%9C%E7%B4%A2");
    EXPECT_EQ(SearchUrl("h:1", "&pref_code=13&category_code=01"),
              "http://h:1/search/spots?utf8=%E2%9C%93&pref_code=13&category_code=01"
              "&commit=%E6%A4%9C%E7%B4%A2");
    EXPECT_EQ(SpotUrl("h:1", "spot/12345"), "http://h:1/spot/12345");
}

}  // namespace
}  // namespace kestrova::test
