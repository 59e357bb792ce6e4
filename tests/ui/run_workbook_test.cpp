// The save dialog's two kinds of file: the chosen filter or the typed suffix makes the run write
// a workbook, and tvr.ini remembers the kind once the user has chosen the workbook.
#include <QFileInfo>
#include <QSignalSpy>

#include "run_fixture.h"
#include "ui/run_controller.h"

namespace kestrova::test {
namespace {

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

bool IsWorkbook(const std::filesystem::path& path) {
    return ReadFileBytes(path).starts_with("PK\x03\x04");
}

TEST_F(WindowRunTest, TheWorkbookFilterMakesAWorkbookAndTvrIniRemembersIt) {
    const Pair pair{0, 0};
    ShownWindow();
    Tick({pair});
    dialogs_.answers = {MessageAnswer::Yes};
    dialogs_.opens = false;  // no program for workbooks
    dialogs_.saveFilters = {1};
    Start(OutputFile("list"));  // the workbook filter adds ".xlsx"
    ASSERT_TRUE(WaitForEnd());
    const std::filesystem::path workbook = OutputFile("list.xlsx");
    EXPECT_EQ(LastResult().Outcome(), RunOutcome::RowsWritten);
    EXPECT_TRUE(IsWorkbook(workbook));
    EXPECT_EQ(Texts(dialogs_.messages),
              (std::vector<QString>{Done(LastResult().rowsWritten, workbook),
                                    Utf8("ファイルを開くことができませんでした。\n"
                                         "Excelブックを開くアプリケーションが見つかりません。\n") +
                                        QStringFromPath(workbook)}));
    EXPECT_EQ(dialogs_.opened, std::vector<QString>{QStringFromPath(workbook)});
    EXPECT_EQ(static_cast<std::size_t>(LastResult().rowsWritten), SpotIds(pair).size());
    EXPECT_FALSE(std::filesystem::exists(OutputFile("list")));
    EXPECT_FALSE(std::filesystem::exists(OutputFile("list.csv")));
    ASSERT_EQ(dialogs_.proposedNames.size(), 1u);
    EXPECT_EQ(QFileInfo(dialogs_.proposedNames[0]).fileName(), Utf8("保険代理店一覧.csv"));
    EXPECT_TRUE(Window().close());  // an idle close saves
    CloseWindow();
    EXPECT_NE(ReadSettings().find("Format=xlsx\r\n"), std::string::npos) << ReadSettings();

    // The next window opens the dialog on the workbook; a typed ".csv" still makes a CSV file.
    dialogs_.messages.clear();
    dialogs_.proposedNames.clear();
    dialogs_.saveDialogs.clear();
    ShownWindow();
    dialogs_.answers = {MessageAnswer::No};
    Start(OutputFile("list.CSV"));
    ASSERT_TRUE(WaitForEnd());
    ASSERT_EQ(dialogs_.proposedNames.size(), 1u);
    EXPECT_EQ(QFileInfo(dialogs_.proposedNames[0]).fileName(), Utf8("保険代理店一覧.xlsx"));
    ASSERT_EQ(dialogs_.saveDialogs.size(), 1u);
    EXPECT_EQ(dialogs_.saveDialogs[0].chosenFilter, 1);
    EXPECT_EQ(ReadFile(OutputFile("list.CSV")), ExpectedCsv({pair.prefecture}, {pair.category}));
    EXPECT_TRUE(Window().close());
    EXPECT_NE(ReadSettings().find("Format=csv\r\n"), std::string::npos) << ReadSettings();
    EXPECT_EQ(dialogs_.unexpected, 0);
}

// tvr.ini gains no Format line for a user who never chose the workbook; only the folder chosen.
TEST_F(WindowRunTest, ACsvUserGetsNoFormatLineInTvrIni) {
    const std::string original =
        "[Config]\r\nCategory=100000000\r\nArea=1" + std::string(46, '0') + "\r\n";
    WriteSettings(original);
    ShownWindow();
    dialogs_.answers = {MessageAnswer::No};
    Start(OutputFile("list"));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(ReadFile(OutputFile("list.csv")), ExpectedCsv({0}, {0}));
    EXPECT_TRUE(Window().close());
    EXPECT_EQ(ReadSettings(), original + LastFolderLine(Folder()));
}

// The workbook's save is told on the status line; a Cancel confirmed during it is told to wait
// for it, and the saved workbook keeps every row.
TEST_F(WindowRunTest, ACancelDuringTheWorkbooksSaveWaitsForIt) {
    const Pair pair = PairWithHits(3);
    ShownWindow();
    Tick({pair});
    QStringList shown;
    QObject::connect(&Controller(), &RunController::progressed, &Window(), [&](RunFact fact) {
        if (fact != RunFact::WorkbookSaving) {
            return;
        }
        shown.push_back(Status().text());
        dialogs_.answers.push_back(MessageAnswer::Yes);  // to the Cancel question
        QTest::mouseClick(&CancelButton(), Qt::LeftButton);
        shown.push_back(Status().text());
    });
    dialogs_.answers = {};
    Start(OutputFile("list.xlsx"));
    ASSERT_TRUE(WaitForEnd());

    EXPECT_EQ(shown,
              (QStringList{Utf8("Excelブックを保存しています。しばらくお待ちください。"),
                           Utf8("Excelブックを保存しています。保存が終わってから中断します。")}));
    EXPECT_TRUE(IsWorkbook(OutputFile("list.xlsx")));
    EXPECT_EQ(static_cast<std::size_t>(LastResult().rowsWritten), SpotIds(pair).size());
    EXPECT_EQ(dialogs_.unexpected, 0);
}

}  // namespace
}  // namespace kestrova::test
