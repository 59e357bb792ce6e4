#include "cli/fetch_args.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <vector>

#include "common/path_text.h"
#include "site/item_lists.h"
#include "site/site_address.h"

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
    EXPECT_EQ(parsed.args.prefectureIndexes, (std::vector<std::int32_t>{0, 12, 46}));
    EXPECT_EQ(parsed.args.categoryIndexes, (std::vector<std::int32_t>{0, 1, 6, 8}));
    EXPECT_EQ(parsed.args.output, "out.csv");
    EXPECT_FALSE(parsed.args.outputToStdout);
    EXPECT_EQ(parsed.args.host, "example.test:8080");
    EXPECT_EQ(parsed.args.proxy, std::nullopt);
    EXPECT_EQ(parsed.args.delay.count(), 0);
    EXPECT_TRUE(parsed.args.quiet);

    const Selection selection = SelectionOf(parsed.args);
    ASSERT_EQ(selection.prefectures.size(), 3u);
    EXPECT_EQ(selection.prefectures[1].index, 12);
    EXPECT_EQ(selection.prefectures[1].name, "東京都");
    EXPECT_EQ(selection.categories[3].name, "その他");
}

TEST(FetchArgs, AllSelectsEveryItemAndDefaultsApply) {
    const ParsedArgs parsed = Parse({"--area", "all", "--category", "all", "--output", "x.csv"});
    ASSERT_EQ(parsed.action, ArgsAction::Run) << parsed.error;
    EXPECT_EQ(parsed.args.prefectureIndexes.size(), kPrefectureItems.size());
    EXPECT_EQ(parsed.args.categoryIndexes.size(), kCategoryItems.size());
    // Without the options, the settings file or the defaults decide (command_site.h).
    EXPECT_EQ(parsed.args.host, std::nullopt);
    EXPECT_EQ(parsed.args.proxy, std::nullopt);
    EXPECT_EQ(parsed.args.settingsFile, std::nullopt);
    EXPECT_EQ(parsed.args.delay.count(), 500);
    EXPECT_FALSE(parsed.args.quiet);
}

TEST(FetchArgs, ShortAndLongFormsOfEveryOptionMeanTheSame) {
    struct Case {
        std::vector<std::string_view> arguments;
        std::string output;  // "" for standard output
        bool quiet;
        std::optional<std::string> proxy;
    } cases[] = {
        {{"--output", "a.csv"}, "a.csv", false, std::nullopt},
        {{"--output=a.csv"}, "a.csv", false, std::nullopt},
        {{"-o", "a.csv", "-q"}, "a.csv", true, std::nullopt},
        {{"-oa.csv", "--quiet"}, "a.csv", true, std::nullopt},
        {{"-o", "-"}, "", false, std::nullopt},
        {{"--output=-"}, "", false, std::nullopt},
        // "--" ends the options; a value that looks like an option is still a value.
        {{"-o", "a.csv", "--"}, "a.csv", false, std::nullopt},
        {{"-o", "--", "--"}, "--", false, std::nullopt},
        {{"-o", "a.csv", "--proxy", "none"}, "a.csv", false, ""},
        {{"-o", "a.csv", "--proxy", "http://proxy.example:3128"},
         "a.csv",
         false,
         "http://proxy.example:3128"},
        {{"-o", "a.csv", "--proxy=HTTP://10.0.0.1/"}, "a.csv", false, "http://10.0.0.1:80"},
        {{"-o", "a.csv", "--proxy", "http://[::1]:8080"}, "a.csv", false, "http://[::1]:8080"},
    };
    for (const Case& c : cases) {
        std::vector<std::string_view> arguments = {"--area", "1", "--category", "1"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const ParsedArgs parsed = Parse(arguments);
        ASSERT_EQ(parsed.action, ArgsAction::Run) << parsed.error;
        EXPECT_EQ(parsed.args.output.string(), c.output) << c.arguments[0];
        EXPECT_EQ(parsed.args.outputToStdout, c.output.empty()) << c.arguments[0];
        EXPECT_EQ(parsed.args.quiet, c.quiet) << c.arguments[0];
        EXPECT_EQ(parsed.args.proxy, c.proxy) << c.arguments[0];
    }
}

// The output file's extension picks the workbook unless --format names one; standard output
// takes only the CSV file.
TEST(FetchArgs, TheFormatFollowsTheExtensionUnlessNamed) {
    struct Case {
        std::vector<std::string_view> arguments;
        OutputFormat format;
    } cases[] = {
        {{"-o", "list.csv"}, OutputFormat::Csv},
        {{"-o", "list"}, OutputFormat::Csv},
        {{"-o", "list.xlsx"}, OutputFormat::Workbook},
        {{"-o", "一覧.XLSX"}, OutputFormat::Workbook},
        {{"-o", "list.xlsx.bak"}, OutputFormat::Csv},
        {{"-o", "list.xlsx", "--format", "csv"}, OutputFormat::Csv},
        {{"--format=xlsx", "-o", "list.dat"}, OutputFormat::Workbook},
        {{"-o", "-"}, OutputFormat::Csv},
        {{"-o", "-", "--format", "csv"}, OutputFormat::Csv},
    };
    for (const Case& c : cases) {
        std::vector<std::string_view> arguments = {"--area", "1", "--category", "1"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const ParsedArgs parsed = Parse(arguments);
        ASSERT_EQ(parsed.action, ArgsAction::Run) << parsed.error;
        EXPECT_EQ(parsed.args.format, c.format) << c.arguments[1];
    }
}

// Minutes, or a time with its unit; 0 gives up on the first outage at once.
TEST(FetchArgs, TheOutageLimitIsMinutesOrATimeWithItsUnit) {
    using std::chrono::minutes;
    using std::chrono::seconds;
    const struct {
        std::string_view value;
        std::chrono::milliseconds limit;
    } cases[] = {
        {"30", minutes(30)},    {"0", minutes(0)},    {"90s", seconds(90)},
        {"45min", minutes(45)}, {"2h", minutes(120)}, {"24h", minutes(1440)},
    };
    for (const auto& c : cases) {
        const ParsedArgs parsed =
            Parse({"--area", "1", "--category", "1", "--output", "o", "--outage-limit", c.value});
        ASSERT_EQ(parsed.action, ArgsAction::Run) << parsed.error;
        EXPECT_EQ(parsed.args.outageLimit, c.limit) << c.value;
    }
    EXPECT_EQ(Parse({"--area", "1", "--category", "1", "--output", "o"}).args.outageLimit,
              minutes(30));
}

// Numbers and names, as the window lists them, mixed in one list.
TEST(FetchArgs, PrefecturesAndCategoriesAreNamedByNumberOrByName) {
    const struct {
        std::string_view area;
        std::string_view category;
        std::vector<std::int32_t> prefectures;
        std::vector<std::int32_t> categories;
    } cases[] = {
        {"東京都", "代理店", {12}, {0}},
        {"東京都,大阪府", "01,その他", {12, 26}, {0, 8}},
        {"27,東京都,13,北海道", "健康保険組合,9,99", {0, 12, 26}, {7, 8}},
        {"沖縄県,1", "保険関係・取扱い法人,営業店舗", {0, 46}, {3, 4}},
    };
    for (const auto& c : cases) {
        const ParsedArgs parsed =
            Parse({"--area", c.area, "--category", c.category, "--output", "o"});
        ASSERT_EQ(parsed.action, ArgsAction::Run) << parsed.error;
        EXPECT_EQ(parsed.args.prefectureIndexes, c.prefectures) << c.area;
        EXPECT_EQ(parsed.args.categoryIndexes, c.categories) << c.category;
    }
}

TEST(FetchArgs, TheSettingsFileIsNamedOnTheCommandLine) {
    const ParsedArgs parsed = Parse(
        {"--area", "1", "--category", "1", "-o", "o", "--settings", "設定/tvr.ini", "--host", "h"});
    ASSERT_EQ(parsed.action, ArgsAction::Run) << parsed.error;
    EXPECT_EQ(parsed.args.settingsFile, PathFromText("設定/tvr.ini"));
    EXPECT_EQ(parsed.args.host, "h");
}

TEST(FetchArgs, HelpVersionAndListWinOverEverythingElse) {
    for (const std::string_view help : {"--help", "-h"})
        EXPECT_EQ(Parse({"--area", "1", help}).action, ArgsAction::Help);
    for (const std::string_view version : {"--version", "-V"})
        EXPECT_EQ(Parse({version, "--area", "1"}).action, ArgsAction::Version);
    EXPECT_EQ(Parse({"--list", "--area", "1"}).action, ArgsAction::List);
    EXPECT_EQ(Parse({"--list", "--help"}).action, ArgsAction::List);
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
        // A name is the whole name; an unknown one names the accepted forms and the list.
        {{"--area", "東京", "--category", "1", "--output", "o"},
         "'東京' is not a prefecture's number (1-47) or name (東京都), or all "
         "(kestrova-fetch --list shows them)"},
        {{"--area", "1", "--category", "代理", "--output", "o"},
         "'代理' is not a category's code (01) or name (代理店), or all "
         "(kestrova-fetch --list shows them)"},
        {{"--area", "東京都,", "--category", "1", "--output", "o"}, "--area: '' is not"},
        {{"--area", "1", "--category", "1", "--output", "o", "--settings", ""}, "--settings"},
        {{"--area", "1", "--category", "1", "--output", "o", "--settings"}, "--settings"},
        {{"--area", "1", "--category", "1", "--output", "o", "--proxy", "None"}, "--proxy"},
        // After "--" nothing is an option.
        {{"--area", "1", "--category", "1", "--output", "o", "--", "--quiet"},
         "--quiet: unexpected argument"},
        {{"--", "--help"}, "--help: unexpected argument"},
        {{"--area", "1", "--category", "1", "--output", "o", "-", "x"}, "-: unexpected argument"},
        {{"--area", "1", "--category", "07", "--output", "o"}, "'07'"},
        {{"--area", "1", "--category", "100", "--output", "o"}, "'100'"},
        {{"--area", "1", "--category", "", "--output", "o"}, "--category"},
        {{"--category", "1", "--output", "o"}, "--area"},
        {{"--area", "1", "--output", "o"}, "--category"},
        {{"--area", "1", "--category", "1"}, "--output"},
        {{"--area", "1", "--category", "1", "--output"}, "--output"},
        {{"--area", "1", "--category", "1", "-o"}, "-o"},
        {{"--area", "1", "--category", "1", "-o", ""}, "-o"},
        {{"--area", "1", "--category", "1", "--output", "o", "--delay-ms", "-1"}, "--delay-ms"},
        {{"--area", "1", "--category", "1", "--output", "o", "--delay-ms", "5s"}, "--delay-ms"},
        {{"--area", "1", "--category", "1", "--output", "o", "--outage-limit", "25h"},
         "--outage-limit"},
        {{"--area", "1", "--category", "1", "--output", "o", "--outage-limit", "10m"},
         "--outage-limit"},
        {{"--area", "1", "--category", "1", "--output", "o", "--outage-limit", "-5"},
         "--outage-limit"},
        {{"--area", "1", "--category", "1", "--output", "o", "--outage-limit", "min"},
         "--outage-limit"},
        {{"--area", "1", "--category", "1", "--output", "o", "--frobnicate"}, "--frobnicate"},
        {{"--area", "1", "--category", "1", "--output", "o", "-x"}, "-x"},
        {{"--area", "1", "--category", "1", "--output", "o", "stray"}, "stray"},
        {{"--area", "1", "--category", "1", "--output", "o", "--quiet=yes"}, "--quiet"},
        {{"--area", "1", "--category", "1", "--output", "o", "-qV"}, "-q"},
        {{"--area", "1", "--category", "1", "--output", "o", "--format", "xls"}, "'xls'"},
        {{"--area", "1", "--category", "1", "--output", "o", "--format"}, "--format"},
        {{"--area", "1", "--category", "1", "--output", "-", "--format", "xlsx"}, "--format xlsx"},
        {{"--area", "1", "--category", "1", "--output", "-", "--resume"}, "--resume"},
        {{"--area", "1", "--category", "1", "--output", "o", "--resume=yes"}, "--resume"},
        // Help and version win over the options, not over a stray argument.
        {{"--version", "extra"}, "extra"},
        {{"extra", "-V"}, "extra"},
        {{"--help", "--area", "1", "stray"}, "stray"},
        {{"-h", "--frobnicate"}, "--frobnicate"},
        {{"--list", "stray"}, "stray"},
        {{"--list=yes"}, "--list"},
    };
    for (const Case& c : cases) {
        const ParsedArgs parsed = Parse(c.arguments);
        EXPECT_EQ(parsed.action, ArgsAction::UsageError) << c.named;
        EXPECT_NE(parsed.error.find(c.named), std::string::npos) << parsed.error;
        EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << parsed.error;
    }
}

// What reaches a URL's authority: only a plain host and port, never a path, a user or a blank.
TEST(FetchArgs, HostAndProxyAreCheckedBeforeTheyBecomePartOfAUrl) {
    struct Case {
        std::string_view text;
        bool host;   // accepted by --host
        bool proxy;  // accepted by --proxy after "http://"
    } cases[] = {
        {"example.jp", true, true},
        {"www.example.co.jp:8080", true, true},
        {"127.0.0.1:8470", true, true},
        {"[::1]:8470", true, true},
        {"[fe80::1]", true, true},
        {"a", true, true},
        {"", false, false},
        {"a/b", false, false},
        {"a:99999", false, false},
        {"a:0", false, false},
        {"a:", false, false},
        {":80", false, false},
        {"user@example.jp", false, false},
        {"example.jp?x", false, false},
        {"example.jp#x", false, false},
        {"exa mple.jp", false, false},
        {"-bad.example", false, false},
        {"example..jp", false, false},
        {"例え.jp", false, false},
        {"[::1", false, false},
        {"::1", false, false},
        {"example.jp:80:80", false, false},
        // IPv6 in its text forms; anything else in brackets is no address.
        {"[1:2:3:4:5:6:7:8]", true, true},
        {"[1:2:3:4:5:6:7::]", true, true},
        {"[::]", true, true},
        {"[::ffff:192.0.2.1]:80", true, true},
        {"[1:2:3:4:5:6:192.0.2.1]", true, true},
        {"[]", false, false},
        {"[:]", false, false},
        {"[:::]", false, false},
        {"[1::2::3]", false, false},
        {"[12345::1]", false, false},
        {"[::g]", false, false},
        {"[1:2:3:4:5:6:7:8:9]", false, false},
        {"[1:2:3:4:5:6:7]", false, false},
        {"[1:2:3:4:5:6:7:8::]", false, false},
        {"[:1::2]", false, false},
        {"[1::2:]", false, false},
        {"[::ffff:192.0.2.256]", false, false},
        {"[::ffff:192.0.02.1]", false, false},
        {"[::192.0.2]", false, false},
        {"[::1.2.3.4:5]", false, false},
        {"[fe80::1%eth0]", false, false},
        {"[::1]x", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsHostAndPort(c.text), c.host) << c.text;
        EXPECT_EQ(ProxyUrlOf("http://" + std::string(c.text)).has_value(), c.proxy) << c.text;
    }
    for (const std::string_view proxy :
         {"https://proxy.example:3128", "proxy.example:3128", "http://", "socks5://proxy:1080",
          "http://proxy.example:3128/path", "http://user:secret@proxy.example:3128"})
        EXPECT_FALSE(ProxyUrlOf(proxy).has_value()) << proxy;
}

}  // namespace
}  // namespace kestrova::test
