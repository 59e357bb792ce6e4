// Runs of the real window and worker against the simulated site: start, Cancel, close, and the
// completion messages.
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStandardPaths>

#include <algorithm>

#include "output/csv_file.h"
#include "output/locked_file.h"
#include "run/run_journal.h"
#include "run_fixture.h"
#include "site/item_lists.h"
#include "tests/support/scoped_env.h"

namespace kestrova::test {
namespace {

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

const QString kCancelQuestion = Utf8("取得処理を中断します。\nよろしいですか？");
const QString kCloseQuestion = Utf8("取得処理の実行中ですが終了しますか？");

}  // namespace

// `status`: empty after a run, the two spaces the window starts with before any.
void WindowRunTest::ExpectIdle(const QString& status) {
    // This member is defined between the two unnamed namespaces because a member function can't be
    // defined inside an unnamed namespace that doesn't enclose its class.
    EXPECT_TRUE(StartButton().isEnabled());
    EXPECT_FALSE(CancelButton().isEnabled());
    // The casts give the four different widget types one common pointer type, which the braced
    // list needs for the loop.
    for (const QWidget* selection :
         {static_cast<const QWidget*>(&CategoryBox()),
          static_cast<const QWidget*>(&PrefectureBox()), static_cast<const QWidget*>(&Categories()),
          static_cast<const QWidget*>(&Prefectures())}) {
        EXPECT_TRUE(selection->isEnabled());
    }
    EXPECT_EQ(Status().text(), status);
    // Only the value goes back to 0. The maximum keeps the last run's number of searches, which
    // some tests read after the end.
    EXPECT_EQ(Progress().value(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(Controller().state(), RunController::State::Idle);
}

namespace {

// Follows one run through its three stages: the locked controls right after the start, the status
// line while the completion question is up, and the idle window afterwards. The last stage can
// only be checked after WaitForEnd.
TEST_F(WindowRunTest, ARunWithRowsWritesTheSitesRowsAndOffersToOpenTheFile) {
    const Pair first = PairWithHits(3);
    // The second prefecture is 1 when the first is 0, and 0 otherwise, so the two always differ.
    // With one shared category this makes exactly two searches.
    const Pair second{first.prefecture == 0 ? 1 : 0, first.category};
    ShownWindow();
    Tick({first, second});
    dialogs_.answers = {MessageAnswer::Yes};
    // The spy is attached before the start so that it also records the first step of the bar.
    QSignalSpy progress(&Progress(), &QProgressBar::valueChanged);
    QString statusAtEnd;  // the completion clears the status line only after its question
    dialogs_.whileAsking = [&] { statusAtEnd = Status().text(); };

    Start(Folder() / "list");  // ".csv" is added
    // From here to the Ends() check the run is still going: these lines come before WaitForEnd and
    // see the window as the start left it.
    EXPECT_FALSE(StartButton().isEnabled());
    EXPECT_TRUE(CancelButton().isEnabled());
    EXPECT_FALSE(Prefectures().isEnabled());
    EXPECT_FALSE(CategoryBox().isEnabled());
    EXPECT_EQ(Status().text(), Utf8("ページ情報取得中です。しばらくお待ちください。"));
    EXPECT_EQ(Status().x() + Status().width(), 316);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    EXPECT_EQ(Ends(), 0);

    ASSERT_TRUE(WaitForEnd());
    const std::filesystem::path path = OutputFile("list.csv");
    EXPECT_EQ(LastResult().Outcome(), RunOutcome::RowsWritten);
    std::vector<int> prefectures = {first.prefecture, second.prefecture};
    // The file lists the prefectures in ascending order, however they were ticked. If the first is
    // 5, the second is 0 and the expected order is 0, 5.
    std::sort(prefectures.begin(), prefectures.end());
    EXPECT_EQ(ReadFile(path), ExpectedCsv(prefectures, {first.category}));
    const int lastPrefecture = prefectures.back();
    const auto lastHits =
        static_cast<int>(Model().SearchHits(lastPrefecture, first.category).size());
    // The last line shown belongs to the last search in that order, with every hit done. Both %1
    // places take the same number, so 4 hits read "4/4件".
    EXPECT_EQ(statusAtEnd,
              QString::fromUtf8(kPrefectureItems[static_cast<std::size_t>(lastPrefecture)]) +
                  Utf8(" - ") +
                  QString::fromUtf8(kCategoryItems[static_cast<std::size_t>(first.category)]) +
                  Utf8(" 取得中 %1/%1件").arg(lastHits));
    EXPECT_EQ(Progress().maximum(), 2);
    // Two searches step the bar to 1 and 2, and the end of the run puts it back to 0, which makes
    // three changes.
    ASSERT_EQ(progress.count(), 3);
    EXPECT_EQ(progress.at(0).at(0).toInt(), 1);
    EXPECT_EQ(progress.at(1).at(0).toInt(), 2);
    EXPECT_EQ(progress.at(2).at(0).toInt(), 0);
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].text, Done(RowCount(ReadFile(path)), path));
    EXPECT_EQ(dialogs_.messages[0].caption, Utf8("処理確認"));
    EXPECT_EQ(dialogs_.messages[0].style, MessageStyle::QuestionNoDefault);
    // The scripted Yes must open exactly the file that was written, under the name with the added
    // suffix.
    EXPECT_EQ(dialogs_.opened, std::vector<QString>{QStringFromPath(path)});
    ASSERT_EQ(dialogs_.proposedNames.size(), 1u);
    EXPECT_EQ(QFileInfo(dialogs_.proposedNames[0]).fileName(), Utf8("保険代理店一覧.csv"));
    ASSERT_EQ(dialogs_.saveDialogs.size(), 1u);
    EXPECT_EQ(dialogs_.saveDialogs[0].title, Utf8("取得情報の保存先を指定してください"));
    EXPECT_EQ(dialogs_.saveDialogs[0].filters,
              (QStringList{Utf8("CSVファイル (*.csv)"), Utf8("Excelブック (*.xlsx)")}));
    // The index counts from 0 in the filter list above, so CSV is the kind chosen at first.
    EXPECT_EQ(dialogs_.saveDialogs[0].chosenFilter, 0);
    // The window asks whether to replace a file itself, after the dialog (resume comes first).
    EXPECT_FALSE(dialogs_.saveDialogs[0].overwritePrompt);
    EXPECT_TRUE(dialogs_.saveDialogs[0].resizable);
    EXPECT_FALSE(TempFileLeft());
    ExpectIdle();
}

// On a site that pages its results, the status line counts on across the pages under the
// first page's count, and the file holds every hit the pages list.
TEST_F(WindowRunTest, TheStatusLineCountsOnAcrossResultsPages) {
    // One hit per page and at most three hits per search turn a search with three hits into three
    // results pages.
    const testsite::SiteModel paged(testsite::SiteOptions{.maxHitsPerSearch = 3, .pageSize = 1});
    // The server is given a pointer to the model, so the model is declared first and is destroyed
    // after it.
    const testsite::SiteServer pagedSite(&paged);
    engine_.siteHost = pagedSite.Host();
    // The pause keeps each count on the status line long enough for the polling wait below to see
    // "2/3件" before it becomes "3/3件".
    engine_.spotPause = std::chrono::milliseconds(150);
    const Pair pair = PairWithHits(3);
    ShownWindow();
    Tick({pair});
    dialogs_.answers = {MessageAnswer::No};
    QString statusAtEnd;
    dialogs_.whileAsking = [&] { statusAtEnd = Status().text(); };
    const QString search =
        QString::fromUtf8(kPrefectureItems[static_cast<std::size_t>(pair.prefecture)]) +
        Utf8(" - ") + QString::fromUtf8(kCategoryItems[static_cast<std::size_t>(pair.category)]);

    Start(OutputFile());
    // The second spot is the second page's first.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return Status().text() == search + Utf8(" 取得中 2/3件"); }, 10000))
        << Status().text().toStdString();
    ASSERT_TRUE(WaitForEnd());

    EXPECT_EQ(statusAtEnd, search + Utf8(" 取得中 3/3件"));
    // The same content as the fixture's site, under the paged site's address.
    std::string expected = ExpectedCsv({pair.prefecture}, {pair.category});
    // The expected rows are built from the fixture's own server, so its address is exchanged
    // wherever it occurs. The two addresses may differ in length, which is why the search resumes
    // from the position just replaced.
    for (std::size_t at = expected.find(server_.Host()); at != std::string::npos;
         at = expected.find(server_.Host(), at))
        expected.replace(at, server_.Host().size(), pagedSite.Host());
    EXPECT_EQ(ReadFile(OutputFile()), expected);
    EXPECT_EQ(LastResult().Outcome(), RunOutcome::RowsWritten);
    EXPECT_EQ(LastResult().ShortSearches(), 0);
    std::vector<std::string> pages;
    for (const auto& request : pagedSite.Requests()) {
        // The server also records the requests for spot pages. Only the results pages matter for
        // the order checked below.
        if (request.target.starts_with("/search/"))
            pages.push_back(request.target);
    }
    // Each page is asked for once and in order. The first request has no page parameter; the
    // numbering starts with "&page=2" on the second.
    EXPECT_EQ(pages, (std::vector<std::string>{SearchTarget(pair), SearchTarget(pair) + "&page=2",
                                               SearchTarget(pair) + "&page=3"}));
}

// Two runs on the same path: the first is answered No, and the second finds the first one's file
// there. That is why the second also has a replace question and a comparison in its completion
// message.
TEST_F(WindowRunTest, AnsweringNoOpensNothingAndAVanishedFileIsReported) {
    const Pair pair = PairWithHits(2);
    ShownWindow();
    Tick({pair});
    const std::filesystem::path path = OutputFile();

    dialogs_.answers = {MessageAnswer::No};
    Start(path);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_TRUE(dialogs_.opened.empty());
    // The first result has to be read now, because the second run's hook deletes the file.
    EXPECT_EQ(ReadFile(path), ExpectedCsv({pair.prefecture}, {pair.category}));

    // The second run replaces the file; it is gone by the time the user says Yes.
    dialogs_.messages.clear();
    dialogs_.replaceAnswers = {MessageAnswer::Yes};
    dialogs_.answers = {MessageAnswer::Yes};
    // The file is removed while the question is open, after the run has written it, so the Yes
    // that follows finds nothing to open.
    dialogs_.whileAsking = [&] { std::filesystem::remove(path); };
    Start(path);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_TRUE(dialogs_.opened.empty());
    // The file held the first run's harvest: the same entries, nothing changed.
    QString done = Done(RowCount(ExpectedCsv({pair.prefecture}, {pair.category})), path);
    // The comparison with the earlier harvest stands directly before the question about opening
    // the file. It counts zero everywhere, as both runs read the same site.
    done.insert(done.indexOf(Utf8("保存したファイルを開きますか？")),
                Utf8("前回の取得と比べて、新規 0件・削除 0件・変更 0件（更新日のみ 0件）\n"
                     "違いの一覧は同じフォルダーの「out_前回との違い.csv」にあります。\n"));
    // Comparing the whole list also proves that the missing file is reported after the question,
    // and once.
    EXPECT_EQ(Texts(dialogs_.messages),
              (std::vector<QString>{done, Utf8("該当するファイルが見つかりませんでした。")}));
    EXPECT_EQ(dialogs_.messages[1].caption, Utf8("Error"));
    EXPECT_EQ(dialogs_.unexpected, 0);
}

// A search without hits is a normal end: the header is still written, and the message is plain
// information, so no answer is scripted for it.
TEST_F(WindowRunTest, ASearchWithoutHitsEndsWithAHeaderOnlyFile) {
    const Pair pair = PairWithHits(0);
    ShownWindow();
    Tick({pair});
    Start(OutputFile());
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(ReadFile(OutputFile()), Header());
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].text, Utf8("該当する代理店情報は見つかりませんでした。"));
    EXPECT_EQ(dialogs_.messages[0].caption, Utf8("検索終了"));
    EXPECT_EQ(dialogs_.messages[0].style, MessageStyle::Information);
    EXPECT_EQ(LastResult().Outcome(), RunOutcome::NothingFound);
    ExpectIdle();
}

// Each value is one place where a run can fail. The first three are set up on the site's side
// before the start. The last needs no set-up there, only an output path in a folder that was never
// created.
enum class Fault {
    SiteDown,
    SearchesAnswerWithAnError,
    SpotsAnswerWithAnError,
    OutputFolderMissing
};

// The messages hold the words HOST, FILE and FOLDER where an address or a path belongs. These are
// known only once the fixture is running, so the test fills them in before comparing.
struct FailureCase {
    const char* name;
    Fault fault;
    QString message;
};

// GoogleTest finds this by its name and argument types and prints the case's name instead of the
// bytes of the struct.
void PrintTo(const FailureCase& failure, std::ostream* out) {
    *out << failure.name;
}

class RunFailureTest : public WindowRunTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(RunFailureTest, FailuresEndWithTheirOwnMessage) {
    // Made for each case but used by one. It lives at the top of the test so that its port stays
    // reserved through the whole run.
    testsite::ClosedPort closedPort;
    if (GetParam().fault == Fault::SiteDown) {
        engine_.siteHost = closedPort.Host();
    } else if (GetParam().fault == Fault::SearchesAnswerWithAnError) {
        server_.ServeBody("/search/spots", "<h1>Internal Server Error</h1>", 500);
        // Two waits of zero length let the retries run through without slowing the test.
        engine_.retryWaits = {std::chrono::milliseconds(0), std::chrono::milliseconds(0)};
    } else if (GetParam().fault == Fault::SpotsAnswerWithAnError) {
        // The search page still answers, so the run knows of two spots and then fails on both.
        // This is where the 2件 in the expected message comes from.
        for (const std::string& id : SpotIds(PairWithHits(2))) {
            server_.ServeBody("/spot/" + id, "<h1>Internal Server Error</h1>", 500);
        }
        engine_.retryWaits = {std::chrono::milliseconds(0), std::chrono::milliseconds(0)};
    }
    ShownWindow();
    Tick({PairWithHits(2)});
    // A missing folder can't hold an earlier file, so that case has neither old content nor a
    // replace question.
    const bool outputThere = GetParam().fault != Fault::OutputFolderMissing;
    const std::filesystem::path path =
        outputThere ? OutputFile() : Folder() / "missing" / "out.csv";
    const std::string old = "an earlier harvest the user still needs\r\n";
    if (outputThere) {
        // Old content shows whether a failed run touched the file. Agreeing to the replacement
        // must not cost the user the earlier rows when nothing was fetched.
        WriteFileBytes(path, old);
        dialogs_.replaceAnswers = {MessageAnswer::Yes};
    }
    Start(path);
    ASSERT_TRUE(WaitForEnd());
    if (outputThere) {
        EXPECT_EQ(ReadFile(path), old);  // a run that fetched nothing leaves it as it was
    }
    // The replace question is recorded in a list of its own, so the failure message is the only
    // entry here.
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    QString message = GetParam().message;
    // A replacement that finds nothing changes nothing, so all three can be applied to each case's
    // message.
    message.replace(QStringLiteral("FOLDER"), QStringFromPath(Folder() / "missing"));
    message.replace(QStringLiteral("FILE"), QStringFromPath(path));
    message.replace(QStringLiteral("HOST"), QString::fromStdString(engine_.siteHost));
    EXPECT_EQ(dialogs_.messages[0].text, message);
    EXPECT_EQ(dialogs_.messages[0].caption, Utf8("Error"));
    EXPECT_EQ(dialogs_.messages[0].style, MessageStyle::Error);
    EXPECT_FALSE(TempFileLeft());
    ExpectIdle();
}

// The lambda turns each case's name into the end of its test name. Such names must be unique and
// consist of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, RunFailureTest,
    ::testing::Values(FailureCase{"SiteUnreachable", Fault::SiteDown,
                                  Utf8("サイトへのアクセスができませんでした。\r\n"
                                       "しばらく時間を置いてから再度実行してください。\n"
                                       "取得先: HOST\n"
                                       "取得先のサイトはまだ設定されていません。\n"
                                       "「取得先の設定」で、取得するサイトのアドレスを入力して"
                                       "ください\n（ウィンドウを右クリック、または Ctrl+,）。")},
                      FailureCase{"SearchesFailed", Fault::SearchesAnswerWithAnError,
                                  Utf8("サイトから検索結果を取得できませんでした（HTTP 500）。\r\n"
                                       "しばらく時間を置いてから再度実行してください。")},
                      // Every spot page failed: the old file stays, and the next run continues.
                      FailureCase{"SpotsFailed", Fault::SpotsAnswerWithAnError,
                                  Utf8("代理店のページを1件も取得できませんでした（2件、HTTP "
                                       "500）。\n「FILE」は変更していません。\n"
                                       "しばらく時間を置いてから同じ条件で実行すると、"
                                       "続きから取得できます。")},
                      // The save dialog takes a typed path in a folder that is not there.
                      FailureCase{"OutputNotWritable", Fault::OutputFolderMissing,
                                  Utf8("保存先のフォルダーが見つかりません。\nFOLDER\n"
                                       "フォルダーを確かめてから、もう一度実行してください。")}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Three clicks fix the order of the checks. With nothing ticked, and with a prefecture alone, the
// category is asked for; only with a category ticked and no prefecture is the prefecture asked
// for.
TEST_F(WindowRunTest, StartNeedsACategoryFirstThenAPrefecture) {
    ShownWindow();
    QTest::mouseClick(&StartButton(), Qt::LeftButton);
    Prefectures().SetChecked(0, true);
    QTest::mouseClick(&StartButton(), Qt::LeftButton);
    Prefectures().SetChecked(0, false);
    Categories().SetChecked(0, true);
    QTest::mouseClick(&StartButton(), Qt::LeftButton);
    EXPECT_EQ(Texts(dialogs_.messages),
              (std::vector<QString>{Utf8("分類は1つ以上を選択してください。"),
                                    Utf8("分類は1つ以上を選択してください。"),
                                    Utf8("都道府県は1つ以上を選択してください。")}));
    // Both checks come before the save dialog, so the user never picks a file for a run that can't
    // start.
    EXPECT_TRUE(dialogs_.saveDialogs.empty());
    // The status line still holds its two wide spaces, since no run has written to it.
    ExpectIdle(Utf8("\u3000\u3000"));
}

// A null name stands for a cancelled save dialog. It must leave the window as if the button had
// not been clicked: no message, no run and an untouched status line.
TEST_F(WindowRunTest, NothingStartsWhenTheSaveDialogIsCancelled) {
    ShownWindow();
    Tick({PairWithHits(1)});
    dialogs_.saveNames.push_back(std::nullopt);
    QTest::mouseClick(&StartButton(), Qt::LeftButton);
    EXPECT_TRUE(dialogs_.messages.empty());
    ExpectIdle(Utf8("\u3000\u3000"));
    EXPECT_EQ(Ends(), 0);
}

// Where the save dialog opens before anything was chosen: ドキュメント, or home without one.
QString FirstSaveFolder() {
    // The standard location can name a folder that does not exist, so it is checked before it is
    // expected. The path is also cleaned, because the test compares it as text.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? QDir::cleanPath(documents) : QDir::homePath();
}

// The folder of the name the dialog proposed last.
QString ProposedFolder(const ScriptedDialogs& dialogs) {
    // Without a dialog so far the result is an empty string, which differs from each folder the
    // tests expect.
    return dialogs.proposedNames.empty() ? QString()
                                         : QFileInfo(dialogs.proposedNames.back()).path();
}

// The dialog never opens among the program's files unasked: first in ドキュメント, then in the
// folder of the file chosen last, which tvr.ini keeps for the next window while it exists.
TEST_F(WindowRunTest, TheSaveDialogOpensInDocumentsThenWhereTheLastFileWent) {
    // The name has Japanese characters and a space, so the later comparison with the settings file
    // also covers how such a path is saved and read back.
    const std::filesystem::path chosenFolder = Folder() / PathFromText("出力 先");
    std::filesystem::create_directory(chosenFolder);
    ShownWindow();
    Tick({PairWithHits(1)});
    // The first dialog is cancelled on purpose: its proposal can be checked, and the next one
    // shows that cancelling left no folder behind.
    dialogs_.saveNames.push_back(std::nullopt);
    QTest::mouseClick(&StartButton(), Qt::LeftButton);
    EXPECT_EQ(ProposedFolder(dialogs_), FirstSaveFolder());
    EXPECT_NE(ProposedFolder(dialogs_), QDir::fromNativeSeparators(QStringFromPath(Folder())));
    dialogs_.answers = {MessageAnswer::No};
    Start(chosenFolder / "list.csv");
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(ProposedFolder(dialogs_), FirstSaveFolder());  // a cancelled dialog chose nothing
    dialogs_.saveNames.push_back(std::nullopt);
    QTest::mouseClick(&StartButton(), Qt::LeftButton);
    // Dialog proposals use forward slashes, while the settings file uses the platform's
    // separators. The path is converted to one form here and to the other for the file.
    const QString chosen = QDir::fromNativeSeparators(QStringFromPath(chosenFolder));
    EXPECT_EQ(ProposedFolder(dialogs_), chosen);
    // No run is going on, so the close is accepted at once. This is also the moment at which the
    // folder is written to the settings.
    EXPECT_TRUE(Window().close());
    CloseWindow();
    const std::string remembered =
        "LastFolder=" + QDir::toNativeSeparators(chosen).toStdString() + "\r\n";
    // Only this line is searched for, because the file also holds the ticked categories and
    // prefectures.
    EXPECT_NE(ReadSettings().find(remembered), std::string::npos) << ReadSettings();

    ShownWindow();
    dialogs_.saveNames.push_back(std::nullopt);
    QTest::mouseClick(&StartButton(), Qt::LeftButton);
    EXPECT_EQ(ProposedFolder(dialogs_), chosen);
    EXPECT_TRUE(Window().close());
    CloseWindow();

    // A folder that is gone is not offered again.
    std::filesystem::remove_all(chosenFolder);
    // The settings still name the folder, but it was removed while no window was open, so the new
    // window has to fall back to the first choice.
    ShownWindow();
    dialogs_.saveNames.push_back(std::nullopt);
    QTest::mouseClick(&StartButton(), Qt::LeftButton);
    EXPECT_EQ(ProposedFolder(dialogs_), FirstSaveFolder());
    EXPECT_EQ(dialogs_.unexpected, 0);
}

// A file another run holds, by the file's lock or by its journal (a run of another selection
// on the same file): the in-use message comes while the window is still at rest (controls,
// status line, cursor), nothing starts and nothing else is asked, and the file keeps its content.
TEST_F(WindowRunTest, AnOutputAnotherRunIsWritingIsRefusedBeforeAnythingStarts) {
    engine_.journalFolder = Folder() / "state";
    // Both ways of holding the file must look the same to the user, so one body checks them in
    // turn, each with its own window.
    for (const bool byJournal : {false, true}) {
        SCOPED_TRACE(byJournal ? "its journal" : "the file's lock");
        ShownWindow();
        Tick({PairWithHits(1)});
        const std::filesystem::path locked = OutputFile("locked.csv");
        WriteFileBytes(locked, "rows another run is writing\r\n");
        std::optional<Result<LockedFile>> fileLock;
        std::optional<Result<RunJournal>> journalLock;
        if (byJournal) {
            // The journal is locked for the same output file but for a different selection from
            // the one ticked. Refusing the start therefore can't depend on the selections being
            // equal.
            journalLock.emplace(RunJournal::Lock(
                engine_.journalFolder,
                JournalKeyFor(
                    locked, server_.Host(), OutputFormat::Csv,
                    MakeSelection(std::vector<std::int32_t>{8}, std::vector<std::int32_t>{46}))));
            // If the lock could not be taken, the checks below would test an ordinary start, so
            // the test stops here.
            ASSERT_TRUE(*journalLock) << journalLock->Error().text;
        } else {
            // The lock is kept in an optional declared outside the branch, so it lives until the
            // end of this pass and is held throughout Start.
            fileLock.emplace(LockedFile::Open(locked));
            ASSERT_TRUE(*fileLock) << (*fileLock).Error().text;
        }
        // Runs while the message box is up. Checking only afterwards would miss a window that was
        // switched to its running state and then back again.
        dialogs_.behindEachBox = [&](const AskedMessage&) {
            ExpectIdle(Utf8("\u3000\u3000"));
            EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        };
        Start(locked);
        dialogs_.behindEachBox = nullptr;
        EXPECT_EQ(Texts(dialogs_.messages), std::vector<QString>{kInUse});
        EXPECT_EQ(dialogs_.messages[0].caption, Utf8("Error"));
        EXPECT_EQ(dialogs_.messages[0].style, MessageStyle::Error);
        // The file exists, so a replace question would normally be due. The refusal has to come
        // before it.
        EXPECT_TRUE(dialogs_.replaceAsked.empty());
        EXPECT_EQ(Ends(), 0);
        ExpectIdle(Utf8("\u3000\u3000"));
        // Not even a search page was requested, which shows that the refusal came before the
        // worker did anything on the site.
        EXPECT_TRUE(server_.Requests().empty());
        EXPECT_EQ(ReadFile(locked), "rows another run is writing\r\n");
        EXPECT_EQ(dialogs_.unexpected, 0);
        // The next pass needs a new window and an empty message list, since the list is compared
        // as a whole.
        CloseWindow();
        dialogs_.messages.clear();
    }
}

// Goes from both places for the page file unusable, to one usable, to both usable. Each click then
// shows whether the save dialog is reached.
TEST_F(WindowRunTest, APageFileThatFitsNeitherFolderIsReportedBeforeAnythingIsAsked) {
    ShownWindow();
    Tick({PairWithHits(1)});
    // A folder where the page file should be: it cannot be created (whatever the user's rights),
    // and a temp folder that is a file.
    std::filesystem::create_directories(Folder() / "tmp.dat" / "inside");
    WriteFileBytes(Folder() / "not-a-folder", "");
    {
        // The variable is changed for this one click only. When the block ends it gets its earlier
        // value back, which the next click relies on.
        const ScopedEnv temp(kTempFolderVariable, PathText(Folder() / "not-a-folder"));
        QTest::mouseClick(&StartButton(), Qt::LeftButton);
    }
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    // Only the beginning is compared, up to the line break after the second folder; the rest of
    // the text is left open.
    EXPECT_TRUE(dialogs_.messages[0].text.startsWith(
        Utf8("作業ファイル tmp.dat を作成できません。\nプログラムのフォルダー: ") +
        QStringFromPath(Folder()) + Utf8("\n一時フォルダー: ") +
        QStringFromPath(Folder() / "not-a-folder") + Utf8("\n")))
        << dialogs_.messages[0].text.toStdString();
    EXPECT_EQ(dialogs_.messages[0].caption, Utf8("Error"));
    // The work file is tried before the save dialog, so the user learns of the problem without
    // choosing a name first.
    EXPECT_TRUE(dialogs_.saveDialogs.empty());
    ExpectIdle(Utf8("\u3000\u3000"));

    // With a temp folder, the run goes on there.
    dialogs_.saveNames.push_back(std::nullopt);
    // The folder named tmp.dat is still in the way in the program's folder, so reaching the dialog
    // now depends on the temp folder alone.
    QTest::mouseClick(&StartButton(), Qt::LeftButton);
    EXPECT_EQ(dialogs_.saveDialogs.size(), 1u);

    // Once it can be created in the program's folder, the probe leaves nothing behind.
    std::filesystem::remove_all(Folder() / "tmp.dat");
    dialogs_.saveNames.push_back(std::nullopt);
    QTest::mouseClick(&StartButton(), Qt::LeftButton);
    // The count runs on from the click before, so 2 means that this click opened one more dialog.
    EXPECT_EQ(dialogs_.saveDialogs.size(), 2u);
    EXPECT_FALSE(TempFileLeft());
}

TEST_F(WindowRunTest, AnExistingOutputFileIsReplaced) {
    const Pair pair = PairWithHits(1);
    ShownWindow();
    Tick({pair});
    const std::filesystem::path path = OutputFile("OLD.Csv");
    // The old text is longer than the new file, so a file written over without being emptied first
    // would keep a tail and fail the comparison.
    WriteFileBytes(path, "old contents that are longer than the new file could ever be......");
    // Asked whether to replace it, in the file's name: No goes back to the save dialog, which
    // opens on the name chosen; Yes replaces the file.
    dialogs_.replaceAnswers = {MessageAnswer::No, MessageAnswer::Yes};
    // The No leads to a second save dialog, which needs a name of its own. Both dialogs are
    // answered with the same path, so the same question comes twice.
    dialogs_.saveNames.push_back(QStringFromPath(path));
    dialogs_.answers = {MessageAnswer::No};
    Start(path);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(dialogs_.replaceAsked,
              std::vector<QString>(2, Utf8("OLD.Csv は既に存在します。\n置き換えますか?")));
    ASSERT_EQ(dialogs_.proposedNames.size(), 2u);
    // The second dialog proposes the complete path chosen before, so after a No the user can
    // change the name instead of typing it again.
    EXPECT_EQ(dialogs_.proposedNames[1], QStringFromPath(path));
    EXPECT_EQ(ReadFile(path), ExpectedCsv({pair.prefecture}, {pair.category}));
    EXPECT_EQ(dialogs_.unexpected, 0);
}

// The two questions a run asks, Cancel's and a close's: answered No, the run goes on to its
// normal end and the window stays.
struct AnsweredNoCase {
    const char* name;
    bool byClose;  // the window's close, else Cancel (by its access key, Alt+C)
    QString question;
    QString caption;
};

// Prints the case by name in GoogleTest's output.
void PrintTo(const AnsweredNoCase& answeredNo, std::ostream* out) {
    *out << answeredNo.name;
}

class AnsweredNoTest : public WindowRunTest,
                       public ::testing::WithParamInterface<AnsweredNoCase> {};

TEST_P(AnsweredNoTest, TheRunGoesOnToItsNormalEnd) {
    // Three spots with this pause keep the run alive while the question is asked and answered.
    engine_.spotPause = std::chrono::milliseconds(100);
    const Pair pair = PairWithHits(3);
    MainWindow& window = ShownWindow();
    Tick({pair});
    // The first No answers Cancel's or the close's question. The second is for the completion
    // message, which also asks something.
    dialogs_.answers = {MessageAnswer::No, MessageAnswer::No};
    Start(OutputFile());
    if (GetParam().byClose) {
        // close() reports false because the window refused the event: the user wants the run to go
        // on.
        EXPECT_FALSE(window.close());
    } else {
        QTest::keyClick(&window, Qt::Key_C, Qt::AltModifier);
    }
    // A button's access key clicks it a moment later.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs_.messages.size() == 1; }, 5000));
    EXPECT_EQ(dialogs_.messages[0].text, GetParam().question);
    EXPECT_EQ(dialogs_.messages[0].caption, GetParam().caption);
    EXPECT_EQ(dialogs_.messages[0].style, MessageStyle::Question);
    ASSERT_TRUE(WaitForEnd());
    const std::string expected = ExpectedCsv({pair.prefecture}, {pair.category});
    // The question and then the normal completion, with every row counted: answering No cost the
    // run nothing.
    EXPECT_EQ(Texts(dialogs_.messages),
              (std::vector<QString>{GetParam().question, Done(RowCount(expected), OutputFile())}));
    EXPECT_EQ(ReadFile(OutputFile()), expected);
    EXPECT_TRUE(window.isVisible());
    // The settings are saved when the window closes. A close answered No must not save them.
    EXPECT_FALSE(std::filesystem::exists(SettingsFile()));
}

INSTANTIATE_TEST_SUITE_P(
    Questions, AnsweredNoTest,
    ::testing::Values(AnsweredNoCase{"Cancel", false, kCancelQuestion, Utf8("中断確認")},
                      AnsweredNoCase{"Close", true, kCloseQuestion, Utf8("終了確認")}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(WindowRunTest, CancelYesMidRunKeepsTheRowsWrittenAndShowsNoMessage) {
    engine_.spotPause = std::chrono::milliseconds(40);
    const Pair pair = PairWithHits(3);
    // Six prefectures with one category make six searches, enough work for the Cancel after the
    // first row to fall in the middle of the run.
    const std::vector<int> prefectures = {0, 1, 2, 3, 4, 5};
    ShownWindow();
    for (const int prefecture : prefectures) {
        Prefectures().SetChecked(prefecture, true);
    }
    Categories().SetChecked(pair.category, true);
    const std::string all = ExpectedCsv(prefectures, {pair.category});
    // Each row ends with one line break and so does the header, so the number of breaks less one
    // is the number of rows.
    const auto totalRows = static_cast<std::size_t>(std::count(all.begin(), all.end(), '\n') - 1);
    // With too few rows in total, the run could be finished before the Cancel arrives, and the
    // check for missing rows would prove nothing.
    ASSERT_GE(totalRows, 4u);
    Start(OutputFile());
    ASSERT_TRUE(WaitForFirstRow(OutputFile()));
    dialogs_.answers = {MessageAnswer::Yes};
    QTest::mouseClick(&CancelButton(), Qt::LeftButton);
    // The click returns while the worker is still stopping. The run only ends in WaitForEnd, so
    // this state can be seen here.
    EXPECT_EQ(Controller().state(), RunController::State::Stopping);
    // A second Cancel while the stop winds down asks nothing and completes nothing.
    QTest::mouseClick(&CancelButton(), Qt::LeftButton);
    EXPECT_EQ(Ends(), 0);
    EXPECT_FALSE(StartButton().isEnabled());
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(LastResult().Outcome(), RunOutcome::Stopped);
    // One question in all: the second click added none, and a cancelled run has no completion
    // message.
    EXPECT_EQ(Texts(dialogs_.messages), std::vector<QString>{kCancelQuestion});
    EXPECT_EQ(dialogs_.unexpected, 0);

    const std::size_t rows = ExpectStoppedRun(ReadFile(OutputFile()), all);
    EXPECT_LT(rows, totalRows);
    // The maximum is the number of searches planned, six, even though the run stopped before doing
    // them all.
    EXPECT_EQ(Progress().maximum(), 6);
    EXPECT_FALSE(TempFileLeft());
    ExpectIdle();
}

TEST_F(WindowRunTest, CancelYesDuringTheLastSpotStillWritesItsRow) {
    // The long pause after each download gives the test time to click Cancel before the worker
    // goes on.
    engine_.spotPause = std::chrono::milliseconds(400);
    const Pair pair = PairWithHits(2);
    ShownWindow();
    Tick({pair});
    Start(OutputFile());
    // The search page and both spot pages requested: the worker is in its pause after the last
    // spot's download.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server_.Requests().size() == 3; }, 10000));
    dialogs_.answers = {MessageAnswer::Yes};
    QTest::mouseClick(&CancelButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Texts(dialogs_.messages), std::vector<QString>{kCancelQuestion});
    // Both rows are required. A stop that dropped the spot already downloaded would leave one.
    EXPECT_EQ(
        ExpectStoppedRun(ReadFile(OutputFile()), ExpectedCsv({pair.prefecture}, {pair.category})),
        2u);
    ExpectIdle();
}

TEST_F(WindowRunTest, ClosingWhileIdleSavesTheSettingsAndCloses) {
    MainWindow& window = ShownWindow();
    // Index 4 is the fifth of nine categories, which is saved as 000010000. No prefecture is
    // ticked, so all 47 digits are 0.
    Categories().SetChecked(4, true);
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(window.isVisible());
    // The comparison is exact: without a chosen output file there is no line for the last folder.
    EXPECT_EQ(ReadSettings(),
              "[Config]\r\nCategory=000010000\r\nArea=" + std::string(47, '0') + "\r\n");
    EXPECT_TRUE(dialogs_.messages.empty());
}

struct CloseCase {
    const char* name;
    bool settingsWritable;
};

// Prints the case by name in GoogleTest's output.
void PrintTo(const CloseCase& closeCase, std::ostream* out) {
    *out << closeCase.name;
}

class CloseDuringRunTest : public WindowRunTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseDuringRunTest, ClosingDuringARunAnsweredYesEndsOnceTheWorkerHasStopped) {
    engine_.spotPause = std::chrono::milliseconds(60);
    if (!GetParam().settingsWritable) {
        // A folder at the settings file's path can't be written as a file, whatever rights the
        // user running the test has.
        std::filesystem::create_directory(SettingsFile());
    }
    const Pair pair = PairWithHits(3);
    MainWindow& window = ShownWindow();
    Tick({pair});
    Start(OutputFile());
    ASSERT_TRUE(WaitForFirstRow(OutputFile()));

    dialogs_.answers = {MessageAnswer::Yes};
    // Even a Yes makes close() return false: the event is refused for now, and the window closes
    // itself once the worker is done.
    EXPECT_FALSE(window.close());
    EXPECT_EQ(Controller().state(), RunController::State::Closing);
    EXPECT_TRUE(window.isVisible());
    // The close waits for the worker: the window goes only with the completion.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 10000));
    // The run still completes in the usual way and does so once, before the window is gone.
    EXPECT_EQ(Ends(), 1);
    EXPECT_EQ(LastResult().Outcome(), RunOutcome::Stopped);
    // The list is the same in both cases, so settings that can't be saved neither hold the close
    // up nor bring a message.
    EXPECT_EQ(Texts(dialogs_.messages), std::vector<QString>{kCloseQuestion});
    EXPECT_FALSE(TempFileLeft());
    ExpectStoppedRun(ReadFile(OutputFile()), ExpectedCsv({pair.prefecture}, {pair.category}));
    if (GetParam().settingsWritable) {
        // Nine digits for the categories and 47 for the prefectures, with a 1 at each ticked
        // index: category 2 gives 001000000.
        std::string categories(9, '0');
        std::string prefectures(47, '0');
        categories[static_cast<std::size_t>(pair.category)] = '1';
        prefectures[static_cast<std::size_t>(pair.prefecture)] = '1';
        // Unlike a close without a run, the file now also has the last folder, because the start
        // chose an output file.
        EXPECT_EQ(ReadSettings(), "[Config]\r\nCategory=" + categories + "\r\nArea=" + prefectures +
                                      "\r\n" + LastFolderLine(Folder()));
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, CloseDuringRunTest,
                         ::testing::Values(CloseCase{"Saved", true},
                                           CloseCase{"CannotBeWritten", false}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(WindowRunTest, ACloseConfirmedAfterACancelStillEndsTheProgram) {
    // The pause leaves the worker busy after the Cancel, so the close arrives while the stop is
    // still winding down.
    engine_.spotPause = std::chrono::milliseconds(200);
    MainWindow& window = ShownWindow();
    Tick({PairWithHits(3)});
    Start(OutputFile());
    ASSERT_TRUE(WaitForFirstRow(OutputFile()));
    dialogs_.answers = {MessageAnswer::Yes, MessageAnswer::Yes};
    QTest::mouseClick(&CancelButton(), Qt::LeftButton);
    // The run is already stopping, yet the close asks its own question. Its Yes must outlast the
    // Cancel: when the worker ends, the window has to go instead of returning to idle.
    EXPECT_FALSE(window.close());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 10000));
    // The two questions come in the order of the clicks, and nothing follows them.
    EXPECT_EQ(Texts(dialogs_.messages), (std::vector<QString>{kCancelQuestion, kCloseQuestion}));
}

}  // namespace
}  // namespace kestrova::test
