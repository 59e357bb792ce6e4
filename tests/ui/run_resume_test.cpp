// A run stopped through the window (Cancel, or closing it) and started again on the same file:
// the window asks once whether to continue, and continuing writes an uninterrupted run's bytes
// without asking the site again for the spots already fetched.
#include <QTest>
#include <algorithm>
#include <set>

#include <QDir>

#include "run/run_journal.h"
#include "run_fixture.h"
#include "ui/path_qstring.h"

namespace kestrova::test {
namespace {

// `left` is at least one, and the searches never read are named, when the stopped run had not
// read every search's results page; the rows are as old as the stopped run's start.
QString ResumeQuestion(std::int32_t fetched, std::int32_t left, std::int32_t searchesUnread,
                       std::chrono::system_clock::time_point started) {
    const QString when =
        QDateTime::fromSecsSinceEpoch(
            std::chrono::duration_cast<std::chrono::seconds>(started.time_since_epoch()).count())
            .toString(QStringLiteral("yyyy/MM/dd HH:mm"));
    const QString rest = searchesUnread > 0
                             ? QString::fromUtf8("未取得 %1件以上（まだ読んでいない検索 %2件）")
                                   .arg(left)
                                   .arg(searchesUnread)
                             : QString::fromUtf8("未取得または失敗 %1件").arg(left);
    return QString::fromUtf8(
               "前回の取得は途中で終了しています（取得済み %1件、%2）。\n"
               "取得済みの情報は %3 に始めた取得のものです。\n"
               "続きから取得しますか？")
        .arg(fetched)
        .arg(rest)
        .arg(when);
}

struct ResumeCase {
    const char* name;
    bool closeWindow;      // the first run ends with the window's close, else with Cancel
    MessageAnswer answer;  // to the question on the second start
};

void PrintTo(const ResumeCase& resumeCase, std::ostream* out) {
    *out << resumeCase.name;
}

class WindowResumeTest : public WindowRunTest, public ::testing::WithParamInterface<ResumeCase> {
  protected:
    std::vector<std::string> SpotsAsked() const {
        std::vector<std::string> spots;
        for (const auto& request : server_.Requests()) {
            if (!request.target.starts_with("/search")) {
                spots.push_back(request.target);
            }
        }
        return spots;
    }

    const std::vector<int> prefectures_ = {0, 1, 2, 3, 4, 5};
};

TEST_P(WindowResumeTest, AStoppedRunIsContinuedOnlyWhenTheUserSaysSo) {
    engine_.spotPause = std::chrono::milliseconds(40);
    engine_.journalFolder = Folder() / "state";
    const Pair pair = PairWithHits(3);
    const std::string all = ExpectedCsv(prefectures_, {pair.category});
    MainWindow& window = ShownWindow();
    for (const int prefecture : prefectures_) {
        Prefectures().SetChecked(prefecture, true);
    }
    Categories().SetChecked(pair.category, true);
    const auto started = std::chrono::system_clock::now();
    Start(OutputFile());
    // The header and three rows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Lines(ReadFile(OutputFile())).size() >= 4; }, 10000));
    dialogs_.answers = {MessageAnswer::Yes};
    if (GetParam().closeWindow) {
        EXPECT_FALSE(window.close());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 10000));
        CloseWindow();
        ShownWindow();  // ticks as saved at the close
    } else {
        QTest::mouseClick(&CancelButton(), Qt::LeftButton);
        ASSERT_TRUE(WaitForEnd());
    }
    const std::size_t rowsBefore = ExpectStoppedRun(ReadFile(OutputFile()), all);
    const std::vector<std::string> askedBefore = SpotsAsked();
    const std::optional<JournalContent> journal = ReadJournal(Folder() / "state", OutputFile());
    ASSERT_TRUE(journal);
    EXPECT_EQ(journal->SpotsFetched(), static_cast<std::int32_t>(rowsBefore));
    ASSERT_TRUE(journal->started);
    EXPECT_LT(std::chrono::abs(*journal->started - started), std::chrono::seconds(2));
    server_.ClearRequests();
    dialogs_.messages.clear();

    dialogs_.answers = {GetParam().answer, MessageAnswer::No};
    Start(OutputFile());
    ASSERT_TRUE(WaitForEnd());

    EXPECT_EQ(ReadFile(OutputFile()), all);
    ASSERT_EQ(dialogs_.messages.size(), 2u);
    EXPECT_EQ(dialogs_.messages[0].text,
              ResumeQuestion(journal->SpotsFetched(), journal->SpotsLeft(),
                             journal->SearchesUnread(), *journal->started));
    EXPECT_GT(journal->SearchesUnread(), 0);
    EXPECT_EQ(dialogs_.messages[0].style, MessageStyle::Question);
    // Asked instead of whether to replace the file: いいえ starts over and replaces it.
    EXPECT_TRUE(dialogs_.replaceAsked.empty());
    EXPECT_EQ(dialogs_.messages[1].text, Done(RowCount(all), OutputFile()));
    EXPECT_EQ(dialogs_.unexpected, 0);
    // Continued, no spot with a row is asked for again (the one whose page the stop cut off
    // had none); replaced, every spot is.
    std::set<std::string> askedTwice;
    const std::vector<std::string> askedAfter = SpotsAsked();
    for (const std::string& spot : askedAfter) {
        if (std::find(askedBefore.begin(), askedBefore.end(), spot) != askedBefore.end()) {
            askedTwice.insert(spot);
        }
    }
    if (GetParam().answer == MessageAnswer::Yes) {
        EXPECT_LE(askedTwice.size(), 1u);
        EXPECT_TRUE(askedTwice.empty() || *askedTwice.begin() == askedBefore.back());
        EXPECT_EQ(LastResult().rowsFromJournal, static_cast<std::int32_t>(rowsBefore));
    } else {
        EXPECT_EQ(askedTwice.size(), askedBefore.size());
        EXPECT_EQ(LastResult().rowsFromJournal, 0);
    }
    EXPECT_FALSE(ReadJournal(Folder() / "state", OutputFile())) << "a finished run keeps none";
    ExpectIdle();
}

INSTANTIATE_TEST_SUITE_P(
    Stops, WindowResumeTest,
    ::testing::Values(ResumeCase{"CancelThenContinue", false, MessageAnswer::Yes},
                      ResumeCase{"CloseThenContinue", true, MessageAnswer::Yes},
                      ResumeCase{"CancelThenStartAgain", false, MessageAnswer::No}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Another selection on the same file is another run: nothing is asked about continuing it, and
// the file is replaced once the user agrees.
TEST_F(WindowRunTest, AJournalForAnotherSelectionAsksOnlyWhetherToReplace) {
    engine_.spotPause = std::chrono::milliseconds(40);
    engine_.journalFolder = Folder() / "state";
    const Pair pair = PairWithHits(3);
    ShownWindow();
    Tick({pair});
    Start(OutputFile());
    ASSERT_TRUE(WaitForFirstRow(OutputFile()));
    dialogs_.answers = {MessageAnswer::Yes};
    QTest::mouseClick(&CancelButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitForEnd());
    dialogs_.messages.clear();
    Prefectures().SetChecked(pair.prefecture == 0 ? 1 : 0, true);

    dialogs_.replaceAnswers = {MessageAnswer::Yes};
    dialogs_.answers = {MessageAnswer::No};
    Start(OutputFile());
    ASSERT_TRUE(WaitForEnd());

    EXPECT_EQ(dialogs_.replaceAsked.size(), 1u);
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_TRUE(dialogs_.messages[0].text.startsWith(QString::fromUtf8("代理店情報の取得が完了")));
    EXPECT_EQ(dialogs_.unexpected, 0);
}

// A stopped run's file that another run has since taken up: the start is refused as in use,
// before anything starts, without first asking whether to continue a run that is going on
// elsewhere or whether to replace the file.
TEST_F(WindowRunTest, AJournalAnotherRunHoldsAsksNothing) {
    engine_.spotPause = std::chrono::milliseconds(40);
    engine_.journalFolder = Folder() / "state";
    ShownWindow();
    Tick({PairWithHits(3)});
    Start(OutputFile());
    ASSERT_TRUE(WaitForFirstRow(OutputFile()));
    dialogs_.answers = {MessageAnswer::Yes};
    QTest::mouseClick(&CancelButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitForEnd());
    ASSERT_TRUE(ReadJournal(Folder() / "state", OutputFile()));
    dialogs_.messages.clear();
    const Result<LockedFile> otherRun =
        LockedFile::Open(JournalPathFor(Folder() / "state", OutputFile()));
    ASSERT_TRUE(otherRun) << otherRun.Error().text;

    const int endsBefore = Ends();
    Start(OutputFile());

    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].text, kInUse);
    EXPECT_TRUE(dialogs_.replaceAsked.empty());
    EXPECT_EQ(Ends(), endsBefore);
    ExpectIdle();
    EXPECT_EQ(dialogs_.unexpected, 0);
}

// A folder where the journal should be: nothing is asked or read from it; it is moved aside,
// told in Japanese, and the run completes as a fresh one.
TEST_F(WindowRunTest, SomethingElseAtTheJournalsPathIsMovedAsideAndTold) {
    engine_.journalFolder = Folder() / "state";
    const std::filesystem::path journal = JournalPathFor(engine_.journalFolder, OutputFile());
    std::filesystem::create_directories(journal);
    ShownWindow();
    Tick({PairWithHits(2)});
    dialogs_.answers = {MessageAnswer::No};
    Start(OutputFile());
    ASSERT_TRUE(WaitForEnd());

    ASSERT_EQ(dialogs_.messages.size(), 2u);
    std::filesystem::path aside = journal;
    aside += ".set-aside-1";
    EXPECT_EQ(dialogs_.messages[0].text,
              QString::fromUtf8("取得の記録ファイルの場所にフォルダーがありました。\n") +
                  QDir::toNativeSeparators(QStringFromPath(journal)) +
                  QString::fromUtf8("\nこれは開かずに次の名前に移し、新しく記録を始めました。\n") +
                  QDir::toNativeSeparators(QStringFromPath(aside)));
    EXPECT_TRUE(dialogs_.messages[1].text.startsWith(QString::fromUtf8("代理店情報の取得が完了")));
    EXPECT_TRUE(std::filesystem::is_directory(aside));
    EXPECT_EQ(dialogs_.unexpected, 0);
}

// A state folder that cannot be made: the message names it, not the output's folder.
TEST_F(WindowRunTest, AnUnusableStateFolderIsNamed) {
    WriteFileBytes(Folder() / "state", "a file where the folder should be");
    engine_.journalFolder = Folder() / "state" / "kestrova";
    ShownWindow();
    Tick({PairWithHits(2)});
    Start(OutputFile());
    ASSERT_TRUE(WaitForEnd());

    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(
        dialogs_.messages[0].text,
        QString::fromUtf8("取得の記録を保存するフォルダーを使えません"
                          "（フォルダーを作成できません（同じ名前のファイルがあります））。\n") +
            QDir::toNativeSeparators(QStringFromPath(engine_.journalFolder)) +
            QString::fromUtf8("\nこのフォルダーを確かめてから、もう一度実行してください。"));
    EXPECT_FALSE(std::filesystem::exists(OutputFile()));
    EXPECT_EQ(dialogs_.unexpected, 0);
}

}  // namespace
}  // namespace kestrova::test
