// What the program starts from: tvr.ini beside the program read once for the site, the proxy,
// the values that are not valid and the remembered selection.
#include "settings/resolved_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace kestrova::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Texts(const std::vector<InvalidSetting>& invalid) {
    std::vector<std::string> texts;
    for (const InvalidSetting& setting : invalid)
        texts.push_back(setting.key + "=" + setting.value);
    return texts;
}

TEST(ResolvedSettingsTest, TheFileBesideTheProgramGivesSiteProxyAndSelection) {
    struct Case {
        const char* name;
        std::optional<std::string> file;  // nothing: no tvr.ini
        std::string host;
        bool hostFromFile;
        std::string proxy;
        std::vector<std::string> invalid;
        std::optional<SavedChecks> checks;
    } cases[] = {
        {"no file", std::nullopt, "default.example:8470", false, "", {}, std::nullopt},
        {"empty file", "", "default.example:8470", false, "", {}, SavedChecks{}},
        {"everything",
         "[Config]\r\nHost=directory.example.jp\r\nProxy=HTTP://gate/\r\nCategory=101\r\n"
         "Area=01\r\n",
         "directory.example.jp",
         true,
         "http://gate:80",
         {},
         SavedChecks{"101", "01"}},
        {"values not valid",
         "[Config]\nHost=a b\nProxy=https://gate:8443\nArea=1\n",
         "default.example:8470",
         false,
         "",
         {"Host=a b", "Proxy=https://gate:8443"},
         SavedChecks{"", "1"}},
        {"workbook chosen last, in a folder of its own",
         "[Config]\r\nCategory=1\r\nArea=01\r\nFormat=xlsx\r\n"
         "LastFolder=C:\\Users\\田中\\Documents\\代理店\r\n",
         "default.example:8470",
         false,
         "",
         {},
         SavedChecks{"1", "01", "xlsx", "C:\\Users\\田中\\Documents\\代理店"}},
        {"an address that is no IPv6 address",
         "[Config]\r\nHost=[1::2::3]:8080\r\nProxy=http://[::g]:3128\r\n",
         "default.example:8470",
         false,
         "",
         {"Host=[1::2::3]:8080", "Proxy=http://[::g]:3128"},
         SavedChecks{}},
    };
    for (const Case& c : cases) {
        TempFolder program;
        if (c.file)
            WriteFileBytes(program / "tvr.ini", *c.file);
        const ResolvedSettings settings = ResolveSettings(program.Path(), "default.example:8470");
        EXPECT_EQ(settings.programFolder, program.Path()) << c.name;
        EXPECT_EQ(settings.place.file, program / "tvr.ini") << c.name;
        EXPECT_EQ(settings.fileRead.has_value(), c.file.has_value()) << c.name;
        EXPECT_EQ(settings.site.host, c.host) << c.name;
        EXPECT_EQ(settings.site.hostFromFile, c.hostFromFile) << c.name;
        EXPECT_EQ(settings.site.proxy, c.proxy) << c.name;
        EXPECT_EQ(Texts(settings.site.invalid), c.invalid) << c.name;
        ASSERT_EQ(settings.checks.has_value(), c.checks.has_value()) << c.name;
        if (c.checks) {
            EXPECT_EQ(settings.checks->categories, c.checks->categories) << c.name;
            EXPECT_EQ(settings.checks->prefectures, c.checks->prefectures) << c.name;
            EXPECT_EQ(settings.checks->format, c.checks->format) << c.name;
            EXPECT_EQ(settings.checks->lastFolder, c.checks->lastFolder) << c.name;
        }
    }
}

// Saving writes the selection alone: Host and Proxy, right or wrong, stay as they were.
TEST(ResolvedSettingsTest, SavingTheSelectionKeepsEveryOtherLine) {
    TempFolder program;
    const std::string original = "[Config]\r\nHost=a b\r\nProxy=http://gate\r\nArea=1\r\n";
    WriteFileBytes(program / "tvr.ini", original);
    const ResolvedSettings settings = ResolveSettings(program.Path(), "default.example");
    SaveChecks(settings.place, {"11", "00"});
    EXPECT_EQ(ReadFileBytes(program / "tvr.ini"),
              "[Config]\r\nHost=a b\r\nProxy=http://gate\r\nArea=00\r\nCategory=11\r\n");
    // The kind of file goes in only once there is one to remember.
    SaveChecks(settings.place, {"11", "00", "xlsx"});
    EXPECT_EQ(ReadFileBytes(program / "tvr.ini"),
              "[Config]\r\nHost=a b\r\nProxy=http://gate\r\nArea=00\r\nCategory=11\r\n"
              "Format=xlsx\r\n");
    // So does the folder chosen last; one whose name would break the line is not remembered.
    SaveChecks(settings.place, {"11", "00", "xlsx", "/home/田中/出力"});
    const std::string withFolder =
        "[Config]\r\nHost=a b\r\nProxy=http://gate\r\nArea=00\r\nCategory=11\r\n"
        "Format=xlsx\r\nLastFolder=/home/田中/出力\r\n";
    EXPECT_EQ(ReadFileBytes(program / "tvr.ini"), withFolder);
    SaveChecks(settings.place, {"11", "00", "xlsx", "/home/a\nb"});
    EXPECT_EQ(ReadFileBytes(program / "tvr.ini"), withFolder);
}

// A value far longer than any host or proxy is refused unread, and told shortened; Host and
// Proxy lines outside [Config] are told, since the window never reads them.
TEST(ResolvedSettingsTest, LongValuesAndLinesOutsideConfigAreToldShortened) {
    TempFolder program;
    const std::string longHost(1'000'000, 'a');
    const std::string longProxy = "http://" + std::string(kLongestSettingValue, 'p') + ":8080";
    WriteFileBytes(program / "tvr.ini", "Host=first.example\r\n[Config]\r\nHost=" + longHost +
                                            "\r\nProxy=" + longProxy +
                                            "\r\n[Other]\r\nproxy = http://gate:1\r\n");
    const ResolvedSettings settings = ResolveSettings(program.Path(), "default.example");
    EXPECT_EQ(settings.site.host, "default.example");
    EXPECT_EQ(settings.site.proxy, "");
    EXPECT_EQ(Texts(settings.site.invalid),
              (std::vector<std::string>{"Host=" + std::string(60, 'a') + "…",
                                        "Proxy=http://" + std::string(53, 'p') + "…"}));
    ASSERT_EQ(settings.site.misplaced.size(), 2u);
    EXPECT_EQ(settings.site.misplaced[0].key, "Host");
    EXPECT_EQ(settings.site.misplaced[0].line, "Host=first.example");
    EXPECT_EQ(settings.site.misplaced[1].key, "Proxy");
    EXPECT_EQ(settings.site.misplaced[1].line, "proxy = http://gate:1");
    // Shortened by characters, never inside one.
    EXPECT_EQ(ShortenedForDisplay(std::string(59, 'x') + "東京都"), std::string(59, 'x') + "東…");
    EXPECT_EQ(ShortenedForDisplay(std::string(58, 'x') + "東京"), std::string(58, 'x') + "東京");
}

// A file whose text cannot be understood gives the defaults, says why, and is left as it is
// when the selection is saved.
TEST(ResolvedSettingsTest, AFileNotUnderstoodGivesTheDefaultsAndIsNotSavedOver) {
    TempFolder program;
    const std::string bytes =
        "[Config]\r\nHost=directory.example.jp\r\n" + std::string(1, '\0') + "Area=1\r\n";
    WriteFileBytes(program / "tvr.ini", bytes);
    const ResolvedSettings settings = ResolveSettings(program.Path(), "default.example");
    EXPECT_EQ(settings.fileRead, program / "tvr.ini");
    EXPECT_EQ(settings.fileProblem, ProfileProblem::ZeroByte);
    EXPECT_EQ(settings.site.host, "default.example");
    EXPECT_FALSE(settings.checks.has_value());
    SaveChecks(settings.place, {"11", "00"});
    EXPECT_EQ(ReadFileBytes(program / "tvr.ini"), bytes);
}

}  // namespace
}  // namespace kestrova::test
