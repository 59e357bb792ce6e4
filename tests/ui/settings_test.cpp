// The remembered selection: loaded once the window is shown, saved in tvr.ini beside the program.
#include <filesystem>
#include <string>

#include "ui/profile_file.h"
#include "window_fixture.h"

namespace kestrova::test {
namespace {

using SettingsTest = WindowTest;

std::string Checks(const TCheckListBox& list) {
    std::string text;
    for (int row = 0; row < list.Count(); ++row) {
        text += list.Checked(row) ? '1' : '0';
    }
    return text;
}

const std::string kAllAreas(47, '1');
const std::string kAllCategories(9, '1');

TEST_F(SettingsTest, WithoutAFileNothingIsTickedAndTheFirstRowsAreHighlighted) {
    TFrmMain& window = ShownWindow();
    EXPECT_EQ(Checks(*window.lstArea), std::string(47, '0'));
    EXPECT_EQ(Checks(*window.lstCtgr), std::string(9, '0'));
    EXPECT_EQ(window.lstArea->SelectedRow(), 0);
    EXPECT_EQ(window.lstCtgr->SelectedRow(), 0);
    EXPECT_EQ(QApplication::focusWidget(), window.chkCtgr.get());
}

TEST_F(SettingsTest, LoadingWaitsForThePostedMessageAfterTheShow) {
    WriteSettings("[Config]\nCategory=" + kAllCategories + "\nArea=" + kAllAreas + "\n");
    TFrmMain& window = Window();
    QApplication::processEvents();
    EXPECT_EQ(Checks(*window.lstArea), std::string(47, '0'));
    window.show();
    EXPECT_EQ(Checks(*window.lstArea), std::string(47, '0'));
    QApplication::processEvents();
    EXPECT_EQ(Checks(*window.lstArea), kAllAreas);
    EXPECT_EQ(Checks(*window.lstCtgr), kAllCategories);
}

struct LoadCase {
    const char* name;
    std::string fileBytes;
    std::string areas;
    bool areaBox;
    int areaRow;
    std::string categories;
    bool categoryBox;
    int categoryRow;
    QWidget* (*focus)(TFrmMain&);
};

void PrintTo(const LoadCase& loadCase, std::ostream* out) {
    *out << loadCase.name;
}

class SettingsLoadTest : public WindowTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(SettingsLoadTest, TicksHighlightsAndFocusFollowTheFile) {
    const LoadCase& expected = GetParam();
    WriteSettings(expected.fileBytes);
    TFrmMain& window = ShownWindow();
    EXPECT_EQ(Checks(*window.lstArea), expected.areas);
    EXPECT_EQ(window.chkArea->isChecked(), expected.areaBox);
    EXPECT_EQ(window.lstArea->SelectedRow(), expected.areaRow);
    EXPECT_EQ(Checks(*window.lstCtgr), expected.categories);
    EXPECT_EQ(window.chkCtgr->isChecked(), expected.categoryBox);
    EXPECT_EQ(window.lstCtgr->SelectedRow(), expected.categoryRow);
    EXPECT_EQ(QApplication::focusWidget(), expected.focus(window));
}

QWidget* AreaList(TFrmMain& window) {
    return window.lstArea.get();
}
QWidget* CategoryList(TFrmMain& window) {
    return window.lstCtgr.get();
}
QWidget* CategoryBox(TFrmMain& window) {
    return window.chkCtgr.get();
}

const std::string kNoAreas(47, '0');
const std::string kNoCategories(9, '0');
const std::string kOnlyMiyagi = std::string(3, '0') + "1" + std::string(43, '0');

INSTANTIATE_TEST_SUITE_P(
    Files, SettingsLoadTest,
    ::testing::Values(
        LoadCase{"AllPrefectures", "[Config]\r\nArea=" + kAllAreas + "\r\n", kAllAreas, true, 0,
                 kNoCategories, false, 0, AreaList},
        LoadCase{"EverythingFocusesTheCategories",
                 "[Config]\nCategory=" + kAllCategories + "\nArea=" + kAllAreas + "\n", kAllAreas,
                 true, 0, kAllCategories, true, 0, CategoryList},
        LoadCase{"OneOneAtIndexThree", "[Config]\nArea=" + kOnlyMiyagi + "\n", kOnlyMiyagi, false,
                 3, kNoCategories, false, 0, CategoryBox},
        LoadCase{"ShortCategoryValue", "[Config]\nCategory=11\n", kNoAreas, false, 0, "110000000",
                 false, 0, CategoryBox},
        LoadCase{"OtherCharactersTickNothing",
                 "[Config]\nCategory=x1y1-01\nArea=2\xff"
                 "1\n",
                 "001" + std::string(44, '0'), false, 2, "010100100", false, 1, CategoryBox},
        LoadCase{"BinaryGarbage", std::string("\x00\x01[Config\xfe\x00=1", 13), kNoAreas, false, 0,
                 kNoCategories, false, 0, CategoryBox},
        LoadCase{"OtherSectionOnly", "[Other]\nArea=" + kAllAreas + "\n", kNoAreas, false, 0,
                 kNoCategories, false, 0, CategoryBox}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(SettingsTest, SavingANewFileWritesCategoryThenArea) {
    TFrmMain& window = ShownWindow();
    window.SaveSettings();
    EXPECT_EQ(ReadSettings(), "[Config]\nCategory=" + kNoCategories + "\nArea=" + kNoAreas + "\n");
}

TEST_F(SettingsTest, SavingKeepsEveryOtherByteAndTwoSavesKeepOneLinePerKey) {
    WriteSettings(
        "; kept\r\n[Other]\r\nArea=keep\r\n\r\n[Config]\r\nArea=1\r\nExtra=keep\r\n\r\n[Last]\r\n"
        "x=y\r\n");
    TFrmMain& window = ShownWindow();
    QTest::mouseClick(window.chkCtgr.get(), Qt::LeftButton);
    window.SaveSettings();
    window.SaveSettings();
    const std::string areas = "1" + std::string(46, '0');
    EXPECT_EQ(ReadSettings(), "; kept\r\n[Other]\r\nArea=keep\r\n\r\n[Config]\r\nArea=" + areas +
                                  "\r\nExtra=keep\r\nCategory=" + kAllCategories +
                                  "\r\n\r\n[Last]\r\nx=y\r\n");
}

TEST_F(SettingsTest, SavedTicksComeBackInTheNextWindow) {
    {
        TFrmMain& window = ShownWindow();
        for (int row : {0, 12, 46}) {
            window.lstArea->SetChecked(row, true);
        }
        window.lstCtgr->SetChecked(8, true);
        window.SaveSettings();
        CloseWindow();
    }
    TFrmMain& window = ShownWindow();
    EXPECT_EQ(Checks(*window.lstArea),
              "1" + std::string(11, '0') + "1" + std::string(33, '0') + "1");
    EXPECT_EQ(window.lstArea->SelectedRow(), 0);
    EXPECT_EQ(Checks(*window.lstCtgr), std::string(8, '0') + "1");
    EXPECT_EQ(window.lstCtgr->SelectedRow(), 8);
}

TEST_F(SettingsTest, AFileThatCannotBeWrittenRaisesTheWriteError) {
    std::filesystem::create_directory(SettingsFile());  // a folder where the file should be
    TFrmMain& window = ShownWindow();
    EXPECT_THROW(window.SaveSettings(), ProfileWriteError);
}

TEST(SettingsFolderTest, AMissingProgramFolderIsLeftAlone) {
    QTemporaryDir parent;
    const std::filesystem::path missing = parent.path().toStdString() + "/gone";
    ScriptedDialogs dialogs;
    TFrmMain window(missing, EngineSettings{}, dialogs);
    EXPECT_NO_THROW(window.SaveSettings());
    EXPECT_FALSE(std::filesystem::exists(missing));
}

}  // namespace
}  // namespace kestrova::test
