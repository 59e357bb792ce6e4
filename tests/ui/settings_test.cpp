// The remembered selection: loaded once the window is shown, saved in tvr.ini beside the program.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "kestrova_config.h"
#include "not_readable_text.h"
#include "settings/profile_file.h"
#include "settings/selection_settings.h"
#include "tests/support/utf16_file.h"
#include "ui/path_qstring.h"
#include "window_fixture.h"

namespace kestrova::test {
namespace {

using SettingsTest = WindowTest;

// One character per row, in the format Checks() returns, so the same string serves as a file value
// and as the expected ticks. Comparing whole strings also checks that a list has exactly 47 or 9
// rows.
const std::string kAllPrefectures(47, '1');
const std::string kAllCategories(9, '1');

// The fixture makes a new program folder for each test, so there is no tvr.ini here unless the
// test writes one.
TEST_F(SettingsTest, WithoutAFileNothingIsTickedAndTheFirstRowsAreHighlighted) {
    ShownWindow();
    EXPECT_EQ(Checks(Prefectures()), std::string(47, '0'));
    EXPECT_EQ(Checks(Categories()), std::string(9, '0'));
    EXPECT_EQ(Prefectures().HighlightedRow(), 0);
    EXPECT_EQ(Categories().HighlightedRow(), 0);
    EXPECT_EQ(QApplication::focusWidget(), &CategoryBox());
}

// Uses Window() instead of ShownWindow(), which runs the event loop itself and would hide the
// moment between the show and the load.
TEST_F(SettingsTest, LoadingWaitsForThePostedMessageAfterTheShow) {
    WriteSettings("[Config]\nCategory=" + kAllCategories + "\nArea=" + kAllPrefectures + "\n");
    MainWindow& window = Window();
    // Delivers whatever the constructor may have queued. A load posted there would tick the rows
    // now and fail the next check.
    QApplication::processEvents();
    EXPECT_EQ(Checks(Prefectures()), std::string(47, '0'));
    window.show();
    // Still unticked straight after show(): the load has to come from the event loop, not from
    // inside the show itself.
    EXPECT_EQ(Checks(Prefectures()), std::string(47, '0'));
    QApplication::processEvents();
    EXPECT_EQ(Checks(Prefectures()), kAllPrefectures);
    EXPECT_EQ(Checks(Categories()), kAllCategories);
}

// One settings file and the whole state of both lists after loading it: ticks, "select all" boxes,
// highlighted rows and focus.
struct LoadCase {
    const char* name;
    std::string fileBytes;
    std::string prefectures;
    bool prefectureBox;
    int prefectureRow;
    std::string categories;
    bool categoryBox;
    int categoryRow;
    const char* focus;  // the object name of the control with the focus
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LoadCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const LoadCase& loadCase, std::ostream* out) {
    *out << loadCase.name;
}

// Adds only the parameter interface, because WindowTest already brings in ::testing::Test;
// TestWithParam would add that base a second time.
class SettingsLoadTest : public WindowTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(SettingsLoadTest, TicksHighlightsAndFocusFollowTheFile) {
    const LoadCase& expected = GetParam();
    // Has to come before ShownWindow(), which builds the window, resolves the settings from the
    // folder and lets the queued load run.
    WriteSettings(expected.fileBytes);
    ShownWindow();
    EXPECT_EQ(Checks(Prefectures()), expected.prefectures);
    EXPECT_EQ(PrefectureBox().isChecked(), expected.prefectureBox);
    EXPECT_EQ(Prefectures().HighlightedRow(), expected.prefectureRow);
    EXPECT_EQ(Checks(Categories()), expected.categories);
    EXPECT_EQ(CategoryBox().isChecked(), expected.categoryBox);
    EXPECT_EQ(Categories().HighlightedRow(), expected.categoryRow);
    // Compares addresses, so it must be this very control. Find() throws when the window has no
    // control of that name, which fails the test too.
    EXPECT_EQ(QApplication::focusWidget(), &Find<QWidget>(expected.focus));
}

const char* const PrefectureList = "prefectureList";
const char* const CategoryList = "categoryList";
const char* const CategoryBoxName = "selectAllCategories";

const std::string kNoPrefectures(47, '0');
const std::string kNoCategories(9, '0');
// 3 zeros, a one and 43 zeros make the 47 characters, so the single tick is at index 3.
const std::string kOnlyMiyagi = std::string(3, '0') + "1" + std::string(43, '0');

// A value is read by position: '1' ticks its row, other characters and missing ones do not.
// "x1y1-01" has ones at 1, 3 and 6 and is two short of nine, which gives "010100100" and
// highlights row 1, the first ticked. The "\xff" literal is split from the "1" after it, or the
// hex escape would take in that digit. BinaryGarbage passes its length, 13, because the bytes
// contain NULs that would otherwise end the string.
INSTANTIATE_TEST_SUITE_P(
    Files, SettingsLoadTest,
    ::testing::Values(
        LoadCase{"AllPrefectures", "[Config]\r\nArea=" + kAllPrefectures + "\r\n", kAllPrefectures,
                 true, 0, kNoCategories, false, 0, PrefectureList},
        LoadCase{"EverythingFocusesTheCategories",
                 "[Config]\nCategory=" + kAllCategories + "\nArea=" + kAllPrefectures + "\n",
                 kAllPrefectures, true, 0, kAllCategories, true, 0, CategoryList},
        LoadCase{"OneOneAtIndexThree", "[Config]\nArea=" + kOnlyMiyagi + "\n", kOnlyMiyagi, false,
                 3, kNoCategories, false, 0, CategoryBoxName},
        LoadCase{"ShortCategoryValue", "[Config]\nCategory=11\n", kNoPrefectures, false, 0,
                 "110000000", false, 0, CategoryBoxName},
        LoadCase{"OtherCharactersTickNothing",
                 "[Config]\nCategory=x1y1-01\nArea=2\xff"
                 "1\n",
                 "001" + std::string(44, '0'), false, 2, "010100100", false, 1, CategoryBoxName},
        LoadCase{"BinaryGarbage", std::string("\x00\x01[Config\xfe\x00=1", 13), kNoPrefectures,
                 false, 0, kNoCategories, false, 0, CategoryBoxName},
        LoadCase{"OtherSectionOnly", "[Other]\nArea=" + kAllPrefectures + "\n", kNoPrefectures,
                 false, 0, kNoCategories, false, 0, CategoryBoxName}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Even with nothing ticked both keys are written at full length. This order holds for a new file;
// in an existing one a key that is already there keeps its place.
TEST_F(SettingsTest, SavingANewFileWritesCategoryThenArea) {
    MainWindow& window = ShownWindow();
    EXPECT_TRUE(window.close());  // an idle close saves
    // A new file takes the platform's line ends.
    EXPECT_EQ(ReadSettings(),
              "[Config]\r\nCategory=" + kNoCategories + "\r\nArea=" + kNoPrefectures + "\r\n");
}

// Area in [Other] has the same key name and must stay untouched. In [Config], Area is rewritten
// where it stands, while the missing Category goes after Extra=keep, the last line of the section,
// and before the blank line that separates it from [Last].
TEST_F(SettingsTest, SavingKeepsEveryOtherByteAndTwoSavesKeepOneLinePerKey) {
    WriteSettings(
        "; kept\r\n[Other]\r\nArea=keep\r\n\r\n[Config]\r\nArea=1\r\nExtra=keep\r\n\r\n[Last]\r\n"
        "x=y\r\n");
    ShownWindow();
    // Ticks all nine categories through the box, so the saved Category differs from what the file
    // gave.
    QTest::mouseClick(&CategoryBox(), Qt::LeftButton);
    EXPECT_TRUE(Window().close());
    // Destroys the window so that the next ShownWindow() builds a new one and reads the saved
    // file. Without this the fixture would hand back the same window.
    CloseWindow();
    // The second save finds both keys present and must replace their lines, not add new ones.
    EXPECT_TRUE(ShownWindow().close());
    // The file's short "Area=1" ticks the first row alone and comes back padded to 47 characters.
    const std::string prefectures = "1" + std::string(46, '0');
    EXPECT_EQ(ReadSettings(),
              "; kept\r\n[Other]\r\nArea=keep\r\n\r\n[Config]\r\nArea=" + prefectures +
                  "\r\nExtra=keep\r\nCategory=" + kAllCategories + "\r\n\r\n[Last]\r\nx=y\r\n");
}

TEST_F(SettingsTest, SavedTicksComeBackInTheNextWindow) {
    {
        MainWindow& window = ShownWindow();
        // The first, a middle and the last row, so a value shifted or cut at either end would
        // show. They read back as 1, 11 zeros, 1, 33 zeros, 1: 47 in all.
        for (int row : {0, 12, 46}) {
            Prefectures().SetChecked(row, true);
        }
        Categories().SetChecked(8, true);
        EXPECT_TRUE(window.close());
        // Leaves the reference `window` dangling, which is why the block ends here.
        CloseWindow();
    }
    ShownWindow();
    EXPECT_EQ(Checks(Prefectures()), "1" + std::string(11, '0') + "1" + std::string(33, '0') + "1");
    EXPECT_EQ(Prefectures().HighlightedRow(), 0);
    EXPECT_EQ(Checks(Categories()), std::string(8, '0') + "1");
    // Row 8 is the only ticked category, so the highlight moves there from the default row 0.
    EXPECT_EQ(Categories().HighlightedRow(), 8);
}

TEST_F(SettingsTest, AFileThatCannotBeWrittenIsToldAndTheWindowClosesAllTheSame) {
    std::filesystem::create_directory(SettingsFile());  // a folder where the file should be
    // The save itself throws; the checks below show that closing the window turns the same failure
    // into a message box.
    EXPECT_THROW(SaveChecks(FindSettingsPlace(Folder()), {"1", "0"}), ProfileWriteError);
    MainWindow& window = ShownWindow();
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(window.isVisible());
    // Exactly one box, so loading says nothing about the folder and only the save at close does.
    // ASSERT stops the test here, as indexing an empty vector below would be undefined.
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].text.toStdString(),
              "設定を保存できませんでした。\n" + PathText(SettingsFile()) + " に書き込めません");
    EXPECT_EQ(dialogs_.messages[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(dialogs_.messages[0].style, MessageStyle::Error);
}

// Lines to put into the file, and what the window then says about them: `messages` holds the full
// texts of the error boxes in the order shown, and is empty when all is accepted.
struct SiteCase {
    const char* name;
    std::string keys;     // lines under [Config]
    std::string tooltip;  // the start button's
    std::vector<std::string> messages;
};

void PrintTo(const SiteCase& siteCase, std::ostream* out) {
    *out << siteCase.name;
}

class SiteSettingsTest : public WindowTest, public ::testing::WithParamInterface<SiteCase> {};

// Host and Proxy are read at start, a bad value is told once and replaced by the default, and
// the file keeps them as they were when the selection is saved.
TEST_P(SiteSettingsTest, HostAndProxyComeFromTheFileAndStayInIt) {
    // The keys go straight between the two section headers, so a non-empty `keys` must end with a
    // line break or "[Other]" would become part of the last value.
    const std::string original = "[Config]\r\n" + GetParam().keys + "[Other]\r\nKey=1\r\n";
    WriteSettings(original);
    MainWindow& window = ShownWindow();
    // ShownWindow() has already run the event loop once; this pass delivers what was queued during
    // that run before the tooltip and the boxes are read.
    QApplication::processEvents();
    // The site first, then the file that sets it.
    const QString tooltip = StartButton().toolTip();
    EXPECT_EQ(tooltip.section(QLatin1Char('\n'), 0, 0).toStdString(), GetParam().tooltip);
    EXPECT_EQ(tooltip.section(QLatin1Char('\n'), 1, 1).toStdString(),
              "設定ファイル: " + PathText(SettingsFile()));
    std::vector<std::string> texts;
    for (const AskedMessage& message : dialogs_.messages) {
        texts.push_back(message.text.toStdString());
        EXPECT_EQ(message.caption, QStringLiteral("Error"));
        EXPECT_EQ(message.style, MessageStyle::Error);
    }
    // Comparing the whole list checks number, order and wording at once, so an extra or repeated
    // box fails as well.
    EXPECT_EQ(texts, GetParam().messages);
    EXPECT_TRUE(window.close());
    // The selection is added after the site keys, still inside [Config]. The keys are compared as
    // written, so a refused Host stays in the file and is not replaced by the default used for the
    // run.
    EXPECT_EQ(ReadSettings(), "[Config]\r\n" + GetParam().keys + "Category=" + std::string(9, '0') +
                                  "\r\nArea=" + std::string(47, '0') + "\r\n[Other]\r\nKey=1\r\n");
}

// The start button's tooltip for the build's own default site.
std::string DefaultTarget(const std::string& proxyPart = "") {
    // The window takes its default from `engine_.siteHost`, not from this constant, so the cases
    // without a usable Host also check that the two agree.
    return std::string("取得先: ") + kDefaultSiteHost + proxyPart;
}

std::string Invalid(const char* key, const char* value) {
    // Converted to std::string because == on two char pointers would compare addresses. The
    // example shown to the user depends on the key.
    const std::string example = std::string(key) == "Proxy"
                                    ? "正しい書き方の例: Proxy=http://proxy.example.jp:8080"
                                    : "正しい書き方の例: Host=directory.example.jp"
                                      "（または Host=http://directory.example.jp/）";
    return std::string("tvr.ini の ") + key + " の値「" + value + "」は正しくありません。\n" +
           example + "\n既定の設定を使用します。";
}

// HostAndProxy shows that the key's case and spaces around "=" do not matter, and a proxy without
// a port is shown with 80. 99999 is above the highest port, 65535, so that Host is refused while
// its good Proxy still applies. With both bad, Host is told first and the tooltip has no proxy
// part. The million-character value is cut to 60 characters and an ellipsis in the message, yet is
// kept whole in the file.
INSTANTIATE_TEST_SUITE_P(
    Files, SiteSettingsTest,
    ::testing::Values(
        SiteCase{"NoKeys", "", DefaultTarget(), {}},
        SiteCase{"EmptyValues", "Host=\r\nProxy=\r\n", DefaultTarget(), {}},
        SiteCase{"HostAndProxy",
                 "host=directory.example.jp\r\nProxy = http://proxy.office.lan:3128\r\n",
                 "取得先: directory.example.jp（プロキシ http://proxy.office.lan:3128 経由）",
                 {}},
        SiteCase{"HostWithPortProxyWithoutPort",
                 "Host=10.0.0.5:8080\r\nProxy=http://gate/\r\n",
                 "取得先: 10.0.0.5:8080（プロキシ http://gate:80 経由）",
                 {}},
        // A pasted address gives its host alone: its path never reaches a URL.
        SiteCase{"PastedAddress",
                 "Host=http://example.jp/evil?x=\r\nProxy=http://gate:8080\r\n",
                 "取得先: example.jp（プロキシ http://gate:8080 経由）",
                 {}},
        SiteCase{"BadHost",
                 "Host=example.jp:99999\r\nProxy=http://gate:8080\r\n",
                 DefaultTarget("（プロキシ http://gate:8080 経由）"),
                 {Invalid("Host", "example.jp:99999")}},
        SiteCase{"BadBoth",
                 "Host=a b\r\nProxy=https://gate:8443\r\n",
                 DefaultTarget(),
                 {Invalid("Host", "a b"), Invalid("Proxy", "https://gate:8443")}},
        // Refused unread, and told in a box of a readable width.
        SiteCase{"MillionCharacterHost",
                 "Host=" + std::string(1'000'000, 'a') + "\r\n",
                 DefaultTarget(),
                 {Invalid("Host", (std::string(60, 'a') + "…").c_str())}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// What "Area=1" becomes once saved: the first row ticked and 46 zeros. The u16 strings below are
// the same kind of value for building UTF-16 files.
const std::string kFirstPrefecture = "1" + std::string(46, '0');
const std::u16string kFirstPrefecture16 = u"1" + std::u16string(46, u'0');
const std::u16string kNoCategories16(9, u'0');

// A file's bytes before the window opens and after it closes, with what is ticked and told in
// between. Where the file cannot be read, `before` and `after` are the same bytes.
struct FileCase {
    const char* name;
    std::string before;
    std::string prefectures;            // ticked once the window is up
    std::vector<std::string> messages;  // "FILE" for the file's path
    std::string after;                  // once the window has closed
};

void PrintTo(const FileCase& fileCase, std::ostream* out) {
    *out << fileCase.name;
}

class SettingsFileTest : public WindowTest, public ::testing::WithParamInterface<FileCase> {};

// A file in another encoding or with other line ends is read and saved in its own; one that
// cannot be read is told and left as it was; Host and Proxy lines outside [Config] are told.
TEST_P(SettingsFileTest, TheFileIsReadAsWrittenToldWhenItCannotBeAndNeverLost) {
    const FileCase& param = GetParam();
    WriteSettings(param.before);
    MainWindow& window = ShownWindow();
    EXPECT_EQ(Checks(Prefectures()), param.prefectures);
    std::vector<std::string> expected = param.messages;
    for (std::string& text : expected) {
        // The cases are built before a test has its folder, so the path is filled in here. Each
        // pass replaces one "FILE" and searches again from the start, which ends only as long as
        // the path does not itself contain that word.
        for (std::size_t at; (at = text.find("FILE")) != std::string::npos;)
            text.replace(at, 4, PathText(SettingsFile()));
    }
    std::vector<std::string> texts;
    for (const AskedMessage& message : dialogs_.messages) {
        texts.push_back(message.text.toStdString());
        EXPECT_EQ(message.caption, QStringLiteral("Error"));
        EXPECT_EQ(message.style, MessageStyle::Error);
    }
    EXPECT_EQ(texts, expected);
    EXPECT_TRUE(window.close());
    // The count is taken again after the close: a file refused at loading is neither saved over
    // nor told a second time.
    EXPECT_EQ(dialogs_.messages.size(), expected.size()) << "nothing more at close";
    EXPECT_EQ(ReadSettings(), param.after);
}

// The NUL is added as a one-character std::string, because a "\0" literal would be taken as empty
// and add nothing. The lines before it are well formed, yet the case expects no ticks: one NUL
// refuses the whole file.
const std::string kZeroByteFile =
    "[Config]\r\nHost=directory.example.jp\r\nArea=1\r\n" + std::string(1, '\0');
// One byte after the two-byte units leaves half a unit at the end, which makes the text broken
// UTF-16.
const std::string kBrokenUtf16 = Utf16File(u"[Config]\r\nArea=1\r\n", false) + std::string(1, '\0');

// Each file is saved with its own encoding, byte order and line ends. Area keeps its line, and the
// missing Category goes to the end of [Config]: after "; kept" in LoneCarriageReturns, before
// [Other] in the last case. There, the stray Host and Proxy lines give one box each, in file
// order, and remain where they were.
INSTANTIATE_TEST_SUITE_P(
    Files, SettingsFileTest,
    ::testing::Values(
        FileCase{"Utf16LittleEndian",
                 Utf16File(u"; 設定\r\n[Config]\r\nArea=1\r\n", false),
                 kFirstPrefecture,
                 {},
                 Utf16File(u"; 設定\r\n[Config]\r\nArea=" + kFirstPrefecture16 + u"\r\nCategory=" +
                               kNoCategories16 + u"\r\n",
                           false)},
        FileCase{"Utf16BigEndian",
                 Utf16File(u"[Config]\nArea=1\n", true),
                 kFirstPrefecture,
                 {},
                 Utf16File(u"[Config]\nArea=" + kFirstPrefecture16 + u"\nCategory=" +
                               kNoCategories16 + u"\n",
                           true)},
        FileCase{"LoneCarriageReturns",
                 "[Config]\rArea=1\r; kept\r",
                 kFirstPrefecture,
                 {},
                 "[Config]\rArea=" + kFirstPrefecture + "\r; kept\rCategory=000000000\r"},
        FileCase{"ZeroByte",
                 kZeroByteFile,
                 std::string(47, '0'),
                 {NotReadable("NUL 文字が含まれています")},
                 kZeroByteFile},
        FileCase{"BrokenUtf16",
                 kBrokenUtf16,
                 std::string(47, '0'),
                 {NotReadable("UTF-16 の文字が壊れています")},
                 kBrokenUtf16},
        FileCase{"HostAndProxyOutsideConfig",
                 "Host=directory.example.jp\r\n[Config]\r\nArea=1\r\n[Other]\r\nProxy=x\r\n",
                 kFirstPrefecture,
                 {"tvr.ini の「Host=directory.example.jp」の行は [Config] の外にあるため使用されま"
                  "せん。\n[Config] の行の下に移してください。",
                  "tvr.ini の「Proxy=x」の行は [Config] の外にあるため使用されません。\n"
                  "[Config] の行の下に移してください。"},
                 "Host=directory.example.jp\r\n[Config]\r\nArea=" + kFirstPrefecture +
                     "\r\nCategory=000000000\r\n[Other]\r\nProxy=x\r\n"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// A plain TEST, since the fixture would create its program folder; window and dialogs are
// therefore made by hand. `dialogs` is declared before `window` so that it is destroyed after it.
TEST(SettingsFolderTest, AMissingProgramFolderIsLeftAlone) {
    QTemporaryDir parent;
    const std::filesystem::path missing = PathFromQString(parent.path()) / "gone";
    ScriptedDialogs dialogs;
    MainWindow window(ResolveSettings(missing, kDefaultSiteHost), RunRequest{}, dialogs);
    // Unlike a file that cannot be written, a folder that does not exist makes saving do nothing
    // quietly. The last check shows that neither this call nor the close creates it.
    EXPECT_NO_THROW(SaveChecks(FindSettingsPlace(missing), {"1", "0"}));
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(std::filesystem::exists(missing));
}

}  // namespace
}  // namespace kestrova::test
