#include "cli/fetch_args.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "common/cp932.h"
#include "fetch/item_lists.h"

namespace kestrova::test {
namespace {

ParsedArgs Parse(std::vector<std::string_view> arguments) {
    return ParseFetchArgs(arguments);
}

TEST(FetchArgs, ListsAreSortedWithoutRepeatsAndCodesMapToTheirPositions) {
    const ParsedArgs parsed =
        Parse({"--area", "13,1,13,47", "--category=99,1,08,02,1", "--output", "out.csv", "--host",
               "example.test:8080", "--delay-ms", "0", "--quiet"});
    ASSERT_EQ(parsed.action, ArgsAction::Run) << parsed.error;
    EXPECT_EQ(parsed.args.areaIndexes, (std::vector<std::int32_t>{0, 12, 46}));
    EXPECT_EQ(parsed.args.categoryIndexes, (std::vector<std::int32_t>{0, 1, 6, 8}));
    EXPECT_EQ(parsed.args.output, "out.csv");
    EXPECT_EQ(parsed.args.host, "example.test:8080");
    EXPECT_EQ(parsed.args.delay.count(), 0);
    EXPECT_TRUE(parsed.args.quiet);

    const Selection selection = SelectionOf(parsed.args);
    ASSERT_EQ(selection.areas.size(), 3u);
    EXPECT_EQ(selection.areas[1].index, 12);
    EXPECT_EQ(selection.areas[1].textCp932, Utf8ToCp932("東京都"));
    EXPECT_EQ(selection.categories[3].textCp932, Utf8ToCp932("その他"));
}

TEST(FetchArgs, AllSelectsEveryItemAndDefaultsApply) {
    const ParsedArgs parsed = Parse({"--area", "all", "--category", "all", "--output", "x.csv"});
    ASSERT_EQ(parsed.action, ArgsAction::Run) << parsed.error;
    EXPECT_EQ(parsed.args.areaIndexes.size(), kAreaItems.size());
    EXPECT_EQ(parsed.args.categoryIndexes.size(), kCategoryItems.size());
    EXPECT_EQ(parsed.args.host, kDefaultSiteHost);
    EXPECT_EQ(parsed.args.delay.count(), 500);
    EXPECT_FALSE(parsed.args.quiet);
}

TEST(FetchArgs, HelpAndVersionWinOverEverythingElse) {
    EXPECT_EQ(Parse({"--help"}).action, ArgsAction::Help);
    EXPECT_EQ(Parse({"--area", "1", "--version"}).action, ArgsAction::Version);
}

TEST(FetchArgs, UsageErrorsNameTheBadArgument) {
    struct Case {
        std::vector<std::string_view> arguments;
        std::string_view named;
    } cases[] = {
        {{"--area", "0", "--category", "1", "--output", "o"}, "'0'"},
        {{"--area", "48", "--category", "1", "--output", "o"}, "'48'"},
        {{"--area", "1,,2", "--category", "1", "--output", "o"}, "--area"},
        {{"--area", "tokyo", "--category", "1", "--output", "o"}, "'tokyo'"},
        {{"--area", "1", "--category", "07", "--output", "o"}, "'07'"},
        {{"--area", "1", "--category", "100", "--output", "o"}, "'100'"},
        {{"--area", "1", "--category", "", "--output", "o"}, "--category"},
        {{"--category", "1", "--output", "o"}, "--area"},
        {{"--area", "1", "--output", "o"}, "--category"},
        {{"--area", "1", "--category", "1"}, "--output"},
        {{"--area", "1", "--category", "1", "--output"}, "--output"},
        {{"--area", "1", "--category", "1", "--output", "o", "--delay-ms", "-1"}, "--delay-ms"},
        {{"--area", "1", "--category", "1", "--output", "o", "--delay-ms", "5s"}, "--delay-ms"},
        {{"--area", "1", "--category", "1", "--output", "o", "--host", "a/b"}, "--host"},
        {{"--area", "1", "--category", "1", "--output", "o", "--host", "a:99999"}, "--host"},
        {{"--area", "1", "--category", "1", "--output", "o", "--frobnicate"}, "--frobnicate"},
        {{"--area", "1", "--category", "1", "--output", "o", "--quiet=yes"}, "--quiet"},
    };
    for (const Case& c : cases) {
        const ParsedArgs parsed = Parse(c.arguments);
        EXPECT_EQ(parsed.action, ArgsAction::UsageError) << c.named;
        EXPECT_NE(parsed.error.find(c.named), std::string::npos) << parsed.error;
    }
}

}  // namespace
}  // namespace kestrova::test
