// Runs of the real window and worker against the simulated site: start, Cancel, close, and the
// completion messages.
#include <QSignalSpy>
#include <algorithm>
#include <fstream>

#include "fetch/item_lists.h"
#include "job_fixture.h"
#include "ui/job_codes.h"

namespace kestrova::test {
namespace {

// Decodes the literals as UTF-8 explicitly, so the comparisons below are between QStrings and do
// not depend on the locale.
QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

// This text is a question: a test whose run writes rows and ends normally must queue one answer
// for it in dialogs_.answers, after the answers for any earlier question.
const QString kDone = Utf8("代理店情報の取得が完了しました。\n保存したファイルを開きますか？");
const QString kCancelQuestion = Utf8("取得処理を中断します。\nよろしいですか？");
const QString kCloseQuestion = Utf8("取得処理の実行中ですが終了しますか？");
// Expected in two situations: an output path whose folder does not exist, and an existing output
// path that cannot be deleted before the run.
const QString kInUse =
    Utf8("選択されたファイルが他のアプリケーションで使用中の為\n開くことができませんでした。");

// `status`: empty after a run, the two spaces the window starts with before any.
void ExpectIdle(const TFrmMain& window, const QString& status = QString()) {
    EXPECT_TRUE(window.btnAction->isEnabled());
    EXPECT_FALSE(window.btnCancel->isEnabled());
    // The casts give the braced list a single element type, which the range-for needs when the
    // pointers are to different widget classes.
    for (const QWidget* selection : {static_cast<const QWidget*>(window.chkCtgr.get()),
                                     static_cast<const QWidget*>(window.chkArea.get()),
                                     static_cast<const QWidget*>(window.lstCtgr.get()),
                                     static_cast<const QWidget*>(window.lstArea.get())}) {
        EXPECT_TRUE(selection->isEnabled());
    }
    EXPECT_EQ(window.lblStatus->text(), status);
    EXPECT_EQ(window.prgBar->value(), 0);
    // Qt keeps override cursors on a stack, so null here means that each busy cursor set for the
    // run was also restored. One restore too few would leave the whole application with a busy
    // cursor.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(window.Running);
    EXPECT_EQ(window.Worker, nullptr);
}

// Follows one complete run in three stages: the locked controls just after the start, the status
// line at the moment of the completion question, and the file, progress steps and dialogs
// afterwards.
TEST_F(JobTest, ARunWithRowsWritesTheSitesRowsAndOffersToOpenTheFile) {
    const Pair first = PairWithHits(3);
    // Same category, but an area sure to differ from the first: area 12 is paired with 0, and area
    // 0 with 1. The run therefore has exactly two searches.
    const Pair second{first.area == 0 ? 1 : 0, first.category};
    TFrmMain& window = ShownWindow();
    Tick(window, {first, second});
    dialogs_.answers = {MessageAnswer::Yes};
    // The spy has to exist before the start, or the first step would be missed. valueChanged fires
    // only on a real change of value, so two searches and the final reset give three signals: 1,
    // 2, 0.
    QSignalSpy progress(window.prgBar.get(), &QProgressBar::valueChanged);
    QString statusAtEnd;  // the completion clears the status line only after its question
    dialogs_.whileAsking = [&] { statusAtEnd = window.lblStatus->text(); };

    Start(window, (Folder() / "list").string());  // ".csv" is added
    // From here to the wait, the checks describe the window as Start leaves it, while the run is
    // still going.
    EXPECT_FALSE(window.btnAction->isEnabled());
    EXPECT_TRUE(window.btnCancel->isEnabled());
    EXPECT_FALSE(window.lstArea->isEnabled());
    EXPECT_FALSE(window.chkCtgr->isEnabled());
    EXPECT_EQ(window.lblStatus->text(), Utf8("ページ情報取得中です。しばらくお待ちください。"));
    // The right edge of the label is what stays fixed: a label 200 wide would have to begin at x =
    // 116.
    EXPECT_EQ(window.lblStatus->x() + window.lblStatus->width(), 316);
    // An assertion that stops the test, because the next line dereferences the pointer.
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    EXPECT_TRUE(window.Running);

    ASSERT_TRUE(WaitForEnd(window));
    const std::string path = OutputFile("list.csv");
    EXPECT_EQ(window.OutputPath, QString::fromStdString(path));
    std::vector<int> areas = {first.area, second.area};
    // Searches run in ascending area order, whichever pair was ticked first, so the expected rows
    // and the last status line are both built from the sorted list.
    std::sort(areas.begin(), areas.end());
    EXPECT_EQ(ReadFile(path), ExpectedCsv(areas, {first.category}));
    const int lastArea = areas.back();
    const auto lastHits = static_cast<int>(Model().SearchHits(lastArea, first.category).size());
    // arg() applies to the last literal alone and replaces both %1 markers with the same number,
    // so a last search with 3 hits ends in "3/3件": the counter must have reached its total.
    EXPECT_EQ(statusAtEnd,
              QString::fromUtf8(kAreaItems[static_cast<std::size_t>(lastArea)]) + Utf8(" - ") +
                  QString::fromUtf8(kCategoryItems[static_cast<std::size_t>(first.category)]) +
                  Utf8(" 取得中 %1/%1件").arg(lastHits));
    EXPECT_EQ(window.prgBar->maximum(), 2);
    // Must stop the test on a mismatch, since the at() calls below need all three entries.
    ASSERT_EQ(progress.count(), 3);
    EXPECT_EQ(progress.at(0).at(0).toInt(), 1);
    EXPECT_EQ(progress.at(1).at(0).toInt(), 2);
    EXPECT_EQ(progress.at(2).at(0).toInt(), 0);
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].text, kDone);
    EXPECT_EQ(dialogs_.messages[0].caption, Utf8("処理確認"));
    EXPECT_EQ(dialogs_.messages[0].style, MessageStyle::QuestionNoDefault);
    EXPECT_EQ(dialogs_.opened, std::vector<QString>{QString::fromStdString(path)});
    EXPECT_EQ(dialogs_.proposedNames, std::vector<QString>{Utf8("保険代理店一覧.csv")});
    ASSERT_EQ(dialogs_.saveDialogs.size(), 1u);
    EXPECT_EQ(dialogs_.saveDialogs[0].title, Utf8("取得情報の保存先を指定してください"));
    EXPECT_EQ(dialogs_.saveDialogs[0].filter, Utf8("CSVファイル (*.csv)"));
    EXPECT_TRUE(dialogs_.saveDialogs[0].overwritePrompt);
    EXPECT_TRUE(dialogs_.saveDialogs[0].resizable);
    EXPECT_FALSE(TempFileLeft());
    ExpectIdle(window);
}

// Two runs to the same path, one for each answer. Yes must lead to a check that the file still
// exists before anything is opened.
TEST_F(JobTest, AnsweringNoOpensNothingAndAVanishedFileIsReported) {
    const Pair pair = PairWithHits(2);
    TFrmMain& window = ShownWindow();
    Tick(window, {pair});
    const std::string path = OutputFile();

    dialogs_.answers = {MessageAnswer::No};
    Start(window, path);
    ASSERT_TRUE(WaitForEnd(window));
    EXPECT_TRUE(dialogs_.opened.empty());
    EXPECT_EQ(ReadFile(path), ExpectedCsv({pair.area}, {pair.category}));

    // The second run replaces the file; it is gone by the time the user says Yes.
    dialogs_.messages.clear();
    // One answer is enough for the second run: replacing the first run's file asks nothing through
    // this queue, and the report of the vanished file needs no reply.
    dialogs_.answers = {MessageAnswer::Yes};
    // The file goes while the question is up, after the run wrote it and before the answer is
    // acted on. Removing a path that is already gone just returns false, so a repeated call does
    // no harm.
    dialogs_.whileAsking = [&] { std::filesystem::remove(path); };
    Start(window, path);
    ASSERT_TRUE(WaitForEnd(window));
    EXPECT_TRUE(dialogs_.opened.empty());
    EXPECT_EQ(Texts(dialogs_.messages),
              (std::vector<QString>{kDone, Utf8("該当するファイルが見つかりませんでした。")}));
    EXPECT_EQ(dialogs_.messages[1].caption, Utf8("Error"));
    EXPECT_EQ(dialogs_.unexpected, 0);
}

// No answer is queued because this ending is plain information, not an offer to open the file. The
// output file is still created, with the header as its whole content.
TEST_F(JobTest, ASearchWithoutHitsEndsWithAHeaderOnlyFile) {
    const Pair pair = PairWithHits(0);
    TFrmMain& window = ShownWindow();
    Tick(window, {pair});
    Start(window, OutputFile());
    ASSERT_TRUE(WaitForEnd(window));
    EXPECT_EQ(ReadFile(OutputFile()), Header());
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].text, Utf8("該当する代理店情報は見つかりませんでした。"));
    EXPECT_EQ(dialogs_.messages[0].caption, Utf8("検索終了"));
    EXPECT_EQ(dialogs_.messages[0].style, MessageStyle::Information);
    EXPECT_EQ(window.StopCode, job_code::kNothingFound);
    ExpectIdle(window);
}

// siteDown chooses the failure: true points the engine at a closed port with a usable output path,
// false keeps the site up and saves into a folder that does not exist.
struct FailureCase {
    const char* name;
    bool siteDown;
    QString message;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FailureCase. Without it, a failing case would be printed as raw bytes.
void PrintTo(const FailureCase& failure, std::ostream* out) {
    *out << failure.name;
}

class JobFailureTest : public JobTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(JobFailureTest, FailuresEndWithTheirOwnMessage) {
    // Declared outside the branch so that it lives until the test ends; inside the if it would be
    // destroyed before the run began.
    testsite::ClosedPort closedPort;
    if (GetParam().siteDown) {
        engine_.siteHost = closedPort.Host();
    }
    TFrmMain& window = ShownWindow();
    Tick(window, {PairWithHits(2)});
    // Nothing creates the "missing" folder, so the output file cannot be opened there whatever
    // rights the user has.
    const std::string path =
        GetParam().siteDown ? OutputFile() : (Folder() / "missing" / "out.csv").string();
    Start(window, path);
    ASSERT_TRUE(WaitForEnd(window));
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].text, GetParam().message);
    EXPECT_EQ(dialogs_.messages[0].caption, Utf8("Error"));
    EXPECT_EQ(dialogs_.messages[0].style, MessageStyle::Information);
    EXPECT_FALSE(TempFileLeft());
    ExpectIdle(window);
}

// The case names become part of the test names, where GoogleTest accepts only letters, digits and
// underscores; a name with a space would be rejected.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, JobFailureTest,
    ::testing::Values(FailureCase{"SiteUnreachable", true,
                                  Utf8("サイトへのアクセスができませんでした。\r\n"
                                       "しばらく時間を置いてから再度実行してください。")},
                      FailureCase{"OutputNotWritable", false, kInUse}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Three refused starts: nothing ticked, only an area, only a category. The first shows the order
// of the checks, because both selections are missing and the category message is the one that
// appears.
TEST_F(JobTest, StartNeedsACategoryFirstThenAPrefecture) {
    TFrmMain& window = ShownWindow();
    QTest::mouseClick(window.btnAction.get(), Qt::LeftButton);
    window.lstArea->SetChecked(0, true);
    QTest::mouseClick(window.btnAction.get(), Qt::LeftButton);
    window.lstArea->SetChecked(0, false);
    window.lstCtgr->SetChecked(0, true);
    QTest::mouseClick(window.btnAction.get(), Qt::LeftButton);
    EXPECT_EQ(Texts(dialogs_.messages),
              (std::vector<QString>{Utf8("分類は1つ以上を選択してください。"),
                                    Utf8("分類は1つ以上を選択してください。"),
                                    Utf8("都道府県は1つ以上を選択してください。")}));
    EXPECT_TRUE(dialogs_.saveDialogs.empty());
    // The two ideographic spaces must still be there: a refused start may not touch the status
    // line, which a finished run leaves empty.
    ExpectIdle(window, Utf8("\u3000\u3000"));
}

TEST_F(JobTest, NothingStartsWhenTheSaveDialogIsCancelledOrTheFileCannotBeDeleted) {
    TFrmMain& window = ShownWindow();
    Tick(window, {PairWithHits(1)});
    // An empty optional stands for a cancelled save dialog, which must end the start silently.
    dialogs_.saveNames.push_back(std::nullopt);
    QTest::mouseClick(window.btnAction.get(), Qt::LeftButton);
    EXPECT_TRUE(dialogs_.messages.empty());

    const std::string busy = OutputFile("busy.csv");
    // A folder with something in it stands where the output file should go. Deleting it as a file
    // fails even for root; an empty folder might be removed.
    std::filesystem::create_directories(std::filesystem::path(busy) / "inside");
    Start(window, busy);
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].text, kInUse);
    EXPECT_EQ(dialogs_.messages[0].caption, Utf8("Error"));
    ExpectIdle(window, Utf8("\u3000\u3000"));
}

TEST_F(JobTest, AProgramFolderWithoutRoomForThePageFileIsReportedBeforeAnythingIsAsked) {
    TFrmMain& window = ShownWindow();
    Tick(window, {PairWithHits(1)});
    // A folder where the page file should be: it cannot be created (whatever the user's rights).
    std::filesystem::create_directories(Folder() / "tmp.dat" / "inside");
    QTest::mouseClick(window.btnAction.get(), Qt::LeftButton);
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    // Only the beginning is compared, so whatever the message adds after this sentence is left
    // open.
    EXPECT_TRUE(dialogs_.messages[0].text.startsWith(
        Utf8("プログラムのフォルダーに作業ファイル tmp.dat を作成できません。")));
    EXPECT_EQ(dialogs_.messages[0].caption, Utf8("Error"));
    EXPECT_TRUE(dialogs_.saveDialogs.empty());
    ExpectIdle(window, Utf8("\u3000\u3000"));

    // Once it can be created, the probe leaves nothing behind.
    std::filesystem::remove_all(Folder() / "tmp.dat");
    // Cancelling the save dialog stops the start right after the probe. No run takes place, so the
    // check for a leftover file concerns the probe itself and not a run's own clean-up.
    dialogs_.saveNames.push_back(std::nullopt);
    QTest::mouseClick(window.btnAction.get(), Qt::LeftButton);
    EXPECT_EQ(dialogs_.saveDialogs.size(), 1u);
    EXPECT_FALSE(TempFileLeft());
}

TEST_F(JobTest, AnExistingOutputFileIsReplaced) {
    const Pair pair = PairWithHits(1);
    TFrmMain& window = ShownWindow();
    Tick(window, {pair});
    // The mixed-case extension must count as .csv. If another were appended, the rows would go to
    // a different name and this path would keep its old text.
    const std::string path = OutputFile("OLD.Csv");
    // The text is long so that writing over it without truncating would leave a visible tail. The
    // temporary stream closes at the end of the statement, so the contents are on disk before the
    // start.
    std::ofstream(path) << "old contents that are longer than the new file could ever be......";
    dialogs_.answers = {MessageAnswer::No};
    Start(window, path);
    ASSERT_TRUE(WaitForEnd(window));
    EXPECT_EQ(ReadFile(path), ExpectedCsv({pair.area}, {pair.category}));
}

TEST_F(JobTest, CancelAnsweredNoLetsTheRunEndNormally) {
    // The pause stretches the run so that the key press arrives while the worker is still busy.
    engine_.spotPause = std::chrono::milliseconds(100);
    const Pair pair = PairWithHits(3);
    TFrmMain& window = ShownWindow();
    Tick(window, {pair});
    // The first No is for the cancel question, the second for the offer to open the finished file.
    dialogs_.answers = {MessageAnswer::No, MessageAnswer::No};
    Start(window, OutputFile());
    // Alt+C is the Cancel button's access key.
    QTest::keyClick(&window, Qt::Key_C, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs_.messages.size() == 1; }, 5000));
    EXPECT_EQ(dialogs_.messages[0].text, kCancelQuestion);
    EXPECT_EQ(dialogs_.messages[0].caption, Utf8("中断確認"));
    EXPECT_EQ(dialogs_.messages[0].style, MessageStyle::Question);
    ASSERT_TRUE(WaitForEnd(window));
    EXPECT_EQ(Texts(dialogs_.messages), (std::vector<QString>{kCancelQuestion, kDone}));
    EXPECT_EQ(ReadFile(OutputFile()), ExpectedCsv({pair.area}, {pair.category}));
}

TEST_F(JobTest, CancelYesMidRunKeepsTheRowsWrittenAndShowsNoMessage) {
    engine_.spotPause = std::chrono::milliseconds(40);
    const Pair pair = PairWithHits(3);
    const std::vector<int> areas = {0, 1, 2, 3, 4, 5};
    TFrmMain& window = ShownWindow();
    for (const int area : areas) {
        window.lstArea->SetChecked(area, true);
    }
    window.lstCtgr->SetChecked(pair.category, true);
    const std::string all = ExpectedCsv(areas, {pair.category});
    // Each line ends in one newline and the header is one of the lines, so 7 newlines mean 6 rows.
    const auto totalRows = static_cast<std::size_t>(std::count(all.begin(), all.end(), '\n') - 1);
    // Guards the test's own premise: with too few rows the run could be over before the cancel
    // takes effect, and the comparison with totalRows would fail for the wrong reason.
    ASSERT_GE(totalRows, 4u);
    Start(window, OutputFile());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.ResultCode == job_code::kRowSeen; }, 10000));
    dialogs_.answers = {MessageAnswer::Yes};
    QTest::mouseClick(window.btnCancel.get(), Qt::LeftButton);
    // The stop code is set by the time the click returns, while the worker is still running; the
    // completion comes later, through the event loop.
    EXPECT_EQ(window.StopCode, job_code::kCancelled);
    // A second Cancel while the stop winds down asks nothing and completes nothing.
    QTest::mouseClick(window.btnCancel.get(), Qt::LeftButton);
    EXPECT_TRUE(window.Running);
    EXPECT_FALSE(window.btnAction->isEnabled());
    ASSERT_TRUE(WaitForEnd(window));
    EXPECT_EQ(Texts(dialogs_.messages), std::vector<QString>{kCancelQuestion});
    EXPECT_EQ(dialogs_.unexpected, 0);

    const std::size_t rows = ExpectStoppedRun(ReadFile(OutputFile()), all);
    // Fewer rows than a full run proves that the stop cut it short, not merely that the message
    // was withheld.
    EXPECT_LT(rows, totalRows);
    // Six areas times one category; cancelling does not shrink the range.
    EXPECT_EQ(window.prgBar->maximum(), 6);
    EXPECT_FALSE(TempFileLeft());
    ExpectIdle(window);
}

TEST_F(JobTest, CancelYesDuringTheLastSpotStillWritesItsRow) {
    // Long enough for the click to land inside the pause that follows the last download.
    engine_.spotPause = std::chrono::milliseconds(400);
    const Pair pair = PairWithHits(2);
    TFrmMain& window = ShownWindow();
    Tick(window, {pair});
    Start(window, OutputFile());
    // The search page and both spot pages requested: the worker is in its pause after the last
    // spot's download.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server_.Requests().size() == 3; }, 10000));
    dialogs_.answers = {MessageAnswer::Yes};
    QTest::mouseClick(window.btnCancel.get(), Qt::LeftButton);
    ASSERT_TRUE(WaitForEnd(window));
    EXPECT_EQ(Texts(dialogs_.messages), std::vector<QString>{kCancelQuestion});
    // Both rows are required: the spot already downloaded when Cancel was confirmed must still be
    // written.
    EXPECT_EQ(ExpectStoppedRun(ReadFile(OutputFile()), ExpectedCsv({pair.area}, {pair.category})),
              2u);
    ExpectIdle(window);
}

TEST_F(JobTest, ClosingWhileIdleSavesTheSettingsAndCloses) {
    TFrmMain& window = ShownWindow();
    window.lstCtgr->SetChecked(4, true);
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(window.isVisible());
    // Each selection is saved as one digit per item, so ticking index 4 of 9 sets the fifth digit
    // and the 47 areas stay zero.
    EXPECT_EQ(ReadSettings(), "[Config]\nCategory=000010000\nArea=" + std::string(47, '0') + "\n");
    EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(JobTest, ClosingDuringARunAnsweredNoLetsItGoOn) {
    engine_.spotPause = std::chrono::milliseconds(100);
    const Pair pair = PairWithHits(3);
    TFrmMain& window = ShownWindow();
    Tick(window, {pair});
    dialogs_.answers = {MessageAnswer::No, MessageAnswer::No};
    Start(window, OutputFile());
    // close() returns false when the window ignores the close event, which is what the answer No
    // must cause.
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    ASSERT_TRUE(WaitForEnd(window));
    EXPECT_EQ(Texts(dialogs_.messages), (std::vector<QString>{kCloseQuestion, kDone}));
    EXPECT_EQ(dialogs_.messages[0].caption, Utf8("終了確認"));
    EXPECT_EQ(dialogs_.messages[0].style, MessageStyle::Question);
    EXPECT_TRUE(window.isVisible());
    // Settings are saved by a close that goes through, so a refused one must leave no file.
    EXPECT_FALSE(std::filesystem::exists(SettingsFile()));
}

// The two cases differ in whether the settings can be saved; the window must close in both, with
// no message about the failure.
struct CloseCase {
    const char* name;
    bool settingsWritable;
};

void PrintTo(const CloseCase& closeCase, std::ostream* out) {
    *out << closeCase.name;
}

class CloseDuringRunTest : public JobTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseDuringRunTest, ClosingDuringARunAnsweredYesEndsOnceTheWorkerHasStopped) {
    engine_.spotPause = std::chrono::milliseconds(60);
    if (!GetParam().settingsWritable) {
        // A folder in the place of the settings file makes writing it fail regardless of the
        // user's rights.
        std::filesystem::create_directory(SettingsFile());
    }
    const Pair pair = PairWithHits(3);
    TFrmMain& window = ShownWindow();
    Tick(window, {pair});
    Start(window, OutputFile());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.ResultCode == job_code::kRowSeen; }, 10000));

    dialogs_.answers = {MessageAnswer::Yes};
    // Even after Yes the event is refused at first, because the worker still runs; the window
    // closes itself later.
    EXPECT_FALSE(window.close());
    EXPECT_EQ(window.StopCode, job_code::kClosing);
    EXPECT_TRUE(window.isVisible());
    // The close waits for the worker: the window goes only with the completion.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 10000));
    EXPECT_FALSE(window.Running);
    EXPECT_EQ(Texts(dialogs_.messages), std::vector<QString>{kCloseQuestion});
    EXPECT_FALSE(TempFileLeft());
    // The row count is not checked, since it depends on how far the worker got before it saw the
    // stop.
    ExpectStoppedRun(ReadFile(OutputFile()), ExpectedCsv({pair.area}, {pair.category}));
    if (GetParam().settingsWritable) {
        std::string categories(9, '0');
        std::string areas(47, '0');
        // Rebuilds the saved digits from the ticked pair: category 2 gives 001000000.
        categories[static_cast<std::size_t>(pair.category)] = '1';
        areas[static_cast<std::size_t>(pair.area)] = '1';
        EXPECT_EQ(ReadSettings(), "[Config]\nCategory=" + categories + "\nArea=" + areas + "\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, CloseDuringRunTest,
                         ::testing::Values(CloseCase{"Saved", true},
                                           CloseCase{"CannotBeWritten", false}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The close has to take over from a stop already under way. If the earlier cancel won, the run
// would end but the window would stay open and the wait below would time out.
TEST_F(JobTest, ACloseConfirmedAfterACancelStillEndsTheProgram) {
    // Leaves time for both the click and the close before the worker stops; a close that came
    // after the end would ask no question.
    engine_.spotPause = std::chrono::milliseconds(200);
    TFrmMain& window = ShownWindow();
    Tick(window, {PairWithHits(3)});
    Start(window, OutputFile());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.ResultCode == job_code::kRowSeen; }, 10000));
    dialogs_.answers = {MessageAnswer::Yes, MessageAnswer::Yes};
    QTest::mouseClick(window.btnCancel.get(), Qt::LeftButton);
    EXPECT_FALSE(window.close());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 10000));
    EXPECT_EQ(Texts(dialogs_.messages), (std::vector<QString>{kCancelQuestion, kCloseQuestion}));
}

}  // namespace
}  // namespace kestrova::test
