// What a finished run tells the user when pages failed, when the path is long and when the file
// cannot be opened; a stop in a download that trickles, and one confirmed after the run has decided
// how it ends; the site and proxy of the settings file.
#include <QElapsedTimer>
#include <chrono>
#include <thread>

#include "run_fixture.h"
#include "testsite/hostile_server.h"
#include "testsite/site_pages.h"

namespace kestrova::test {
namespace {

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

struct CompletionCase {
    const char* name;
    bool failSpot;    // the first entry page answers 404: its row keeps only code and URL
    bool failSearch;  // the second search answers 404: no rows from it
    bool longPath;    // the output lies deep enough for the path to take its own line
    bool opens;       // the desktop has a program for CSV files
    RunOutcome outcome;
};

void PrintTo(const CompletionCase& completion, std::ostream* out) {
    *out << completion.name;
}

class CompletionTest : public WindowRunTest,
                       public ::testing::WithParamInterface<CompletionCase> {};

TEST_P(CompletionTest, TheQuestionTellsRowsFileAndFailedPages) {
    const CompletionCase& param = GetParam();
    testsite::HostileServer site(&Model());
    engine_.siteHost = site.Host();
    const Pair first = PairWithHits(2);
    const Pair second{first.prefecture == 0 ? 1 : 0, first.category};
    if (param.failSpot) {
        site.Script("/spot/" + SpotIds(first).front(), {testsite::PlainAnswer(404, "gone")});
    }
    if (param.failSearch) {
        site.Script(SearchTarget(second), {testsite::PlainAnswer(404, "gone")});
    }
    std::filesystem::path folder = Folder();
    if (param.longPath) {
        folder /= "a folder with a name long enough to need a line of its own";
        std::filesystem::create_directories(folder);
    }
    const std::filesystem::path path = folder / "list.csv";
    const QString pathText = QStringFromPath(path);
    ShownWindow();
    Tick({first, second});
    dialogs_.answers = {MessageAnswer::Yes};
    dialogs_.opens = param.opens;
    Start(path);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(LastResult().Outcome(), param.outcome);

    const std::size_t rows = RowCount(ReadFile(path));
    EXPECT_EQ(rows, SpotIds(first).size() + (param.failSearch ? 0 : SpotIds(second).size()));
    QString expected = Utf8("代理店情報の取得が完了しました。\n");
    if (param.longPath) {
        ASSERT_GT(pathText.size(), 60);
        expected +=
            Utf8("%1件の代理店情報を「list.csv」に保存しました。\n%2\n").arg(rows).arg(pathText);
    } else {
        ASSERT_LE(pathText.size(), 60);
        expected += Utf8("%1件の代理店情報を「%2」に保存しました。\n").arg(rows).arg(pathText);
    }
    if (param.failSpot || param.failSearch) {
        expected += Utf8(
                        "取得できなかったページがあります（代理店のページ %1件、検索 %2件）。\n"
                        "該当する代理店の行にはコードとURLのみが入っています。\n")
                        .arg(param.failSpot ? 1 : 0)
                        .arg(param.failSearch ? 1 : 0);
    }
    expected += Utf8("保存したファイルを開きますか？");
    ASSERT_FALSE(dialogs_.messages.empty());
    EXPECT_EQ(dialogs_.messages[0].text, expected);
    EXPECT_EQ(dialogs_.messages[0].caption, Utf8("処理確認"));
    EXPECT_EQ(dialogs_.messages[0].style, MessageStyle::QuestionNoDefault);
    EXPECT_EQ(dialogs_.opened, std::vector<QString>{pathText});
    if (param.opens) {
        EXPECT_EQ(dialogs_.messages.size(), 1u);
    } else {
        ASSERT_EQ(dialogs_.messages.size(), 2u);
        EXPECT_EQ(dialogs_.messages[1].text,
                  Utf8("ファイルを開くことができませんでした。\n"
                       "CSVファイルを開くアプリケーションが見つかりません。\n") +
                      pathText);
        EXPECT_EQ(dialogs_.messages[1].caption, Utf8("Error"));
        EXPECT_EQ(dialogs_.messages[1].style, MessageStyle::Error);
    }
    if (param.failSpot) {
        // The failed spot keeps its row: its code first, its URL last, nothing between.
        const std::string id = SpotIds(first).front();
        std::string emptyFields;
        for (int field = 0; field < 15; ++field) {
            emptyFields += ",\"\"";
        }
        EXPECT_NE(ReadFile(path).find("\"" + id + "\"" + emptyFields + ",\"http://" + site.Host() +
                                      "/spot/" + id + "\"\r\n"),
                  std::string::npos);
    }
    ExpectIdle();
}

INSTANTIATE_TEST_SUITE_P(
    Runs, CompletionTest,
    ::testing::Values(
        CompletionCase{"AllFetched", false, false, false, true, RunOutcome::RowsWritten},
        CompletionCase{"LongPath", false, false, true, true, RunOutcome::RowsWritten},
        CompletionCase{"FailedEntryPage", true, false, false, true, RunOutcome::RowsWithFailures},
        CompletionCase{"FailedPagesLongPathNoProgram", true, true, true, false,
                       RunOutcome::RowsWithFailures}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// A results page that states more hits than it links, and an entry page that is not one: the
// run keeps what it has, and the question tells both.
TEST_F(WindowRunTest, TheQuestionTellsShortSearchesAndPagesThatAreNotEntryPages) {
    testsite::HostileServer site(&Model());
    engine_.siteHost = site.Host();
    const Pair pair = PairWithHits(2);
    site.Script(SearchTarget(pair),
                {testsite::PlainAnswer(200, testsite::RenderShortSearchPage(
                                                Model(), pair.prefecture, pair.category, 5))});
    site.Script("/spot/" + SpotIds(pair).back(),
                {testsite::PlainAnswer(200, testsite::RenderMaintenancePage())});
    ShownWindow();
    Tick({pair});
    dialogs_.answers = {MessageAnswer::No};
    Start(OutputFile());
    ASSERT_TRUE(WaitForEnd());

    EXPECT_EQ(LastResult().Outcome(), RunOutcome::RowsWritten);
    EXPECT_EQ(RowCount(ReadFile(OutputFile())), 2u);
    ASSERT_FALSE(dialogs_.messages.empty());
    EXPECT_EQ(dialogs_.messages[0].text,
              Utf8("代理店情報の取得が完了しました。\n%1件の代理店情報を「%2」に保存しました。\n"
                   "表示件数より掲載の少ない検索結果がありました（検索 1件、不足 3件）。\n"
                   "代理店情報の形式でないページがありました（1件）。\n"
                   "該当する行にはコードとURLのみが入っています。\n"
                   "保存したファイルを開きますか？")
                  .arg(2)
                  .arg(QStringFromPath(OutputFile())));
    ExpectIdle();
}

// 北海道 × 代理店 has two comments with an emoji and a spot whose name, hours and notes hold
// characters CP932 lacks: a CSV run tells them; a workbook run keeps them and says nothing.
TEST_F(WindowRunTest, TheQuestionOfACsvRunTellsTheFieldsCp932CouldNotHold) {
    ShownWindow();
    Tick({{0, 0}});
    dialogs_.answers = {MessageAnswer::No, MessageAnswer::No};
    Start(OutputFile());
    ASSERT_TRUE(WaitForEnd());
    const std::size_t rows = SpotIds({0, 0}).size();
    ASSERT_FALSE(dialogs_.messages.empty());
    EXPECT_EQ(dialogs_.messages[0].text,
              Utf8("代理店情報の取得が完了しました。\n%1件の代理店情報を「%2」に保存しました。\n"
                   "5件の項目で Shift_JIS にない文字が「?」などになりました。\n"
                   "Excelブック（.xlsx）ならサイトの文字のまま残ります。\n"
                   "保存したファイルを開きますか？")
                  .arg(rows)
                  .arg(QStringFromPath(OutputFile())));

    Start(OutputFile("list.xlsx"));
    ASSERT_TRUE(WaitForEnd());
    ASSERT_EQ(dialogs_.messages.size(), 2u);
    EXPECT_EQ(dialogs_.messages[1].text, Done(rows, OutputFile("list.xlsx")));
}

TEST_F(WindowRunTest, ACancelDuringATricklingDownloadReturnsToIdleQuickly) {
    testsite::HostileServer site(&Model());
    engine_.siteHost = site.Host();
    const Pair pair = PairWithHits(2);
    const std::string spot = "/spot/" + SpotIds(pair).front();
    site.Script(spot, {testsite::Trickle(std::string(4000, 'x'), std::chrono::seconds(1))});
    ShownWindow();
    Tick({pair});
    Start(OutputFile());
    ASSERT_TRUE(QTest::qWaitFor([&] { return site.RequestsFor(spot) == 1; }, 10000));
    QTest::qWait(300);  // a few bytes in
    dialogs_.answers = {MessageAnswer::Yes};
    QElapsedTimer sinceCancel;
    sinceCancel.start();
    QTest::mouseClick(&CancelButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitForEnd());
    // The engine's own bound is one second; the margin is for a busy machine.
    EXPECT_LT(sinceCancel.elapsed(), 5000);
    EXPECT_EQ(LastResult().Outcome(), RunOutcome::Stopped);
    EXPECT_EQ(dialogs_.messages.size(), 1u);  // the Cancel question only
    EXPECT_FALSE(TempFileLeft());
    ExpectIdle();
}

// A stop the user confirms after the run has decided how it ends, but before the window has
// heard of it: the run still ends as stopped, with no message. The results page states a hit but
// links no spot, so no status line holds the run up while the question is open.
TEST_F(WindowRunTest, ACancelConfirmedAfterTheRunHasDecidedStillStopsIt) {
    const Pair pair = PairWithHits(1);
    server_.ServeStalling(SearchTarget(pair), {"<h3>1件</h3>\n", "</ul>\n"},
                          std::chrono::milliseconds(500));
    ShownWindow();
    Tick({pair});
    Start(OutputFile());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server_.Requests().empty(); }, 10000));
    dialogs_.answers = {MessageAnswer::Yes};
    dialogs_.whileAsking = [&] {
        // A run that found nothing writes its header only after its last look at the stop flag.
        QElapsedTimer waited;
        waited.start();
        while (ReadFile(OutputFile()) != Header() && waited.elapsed() < 10000) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };
    QTest::mouseClick(&CancelButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(ReadFile(OutputFile()), Header());
    EXPECT_EQ(LastResult().Outcome(), RunOutcome::Stopped);
    EXPECT_EQ(Texts(dialogs_.messages),
              std::vector<QString>{Utf8("取得処理を中断します。\nよろしいですか？")});
    EXPECT_FALSE(TempFileLeft());
    ExpectIdle();
}

// The site and the proxy named in tvr.ini are the ones the run uses: through a proxy that
// refuses every connection, the site itself never hears from the window.
TEST_F(WindowRunTest, TheRunGoesToTheHostAndThroughTheProxyOfTheSettingsFile) {
    const testsite::ClosedPort closed;
    engine_.siteHost = closed.Host();
    const Pair pair = PairWithHits(1);
    std::string prefectures(47, '0');
    prefectures[static_cast<std::size_t>(pair.prefecture)] = '1';
    std::string categories(9, '0');
    categories[static_cast<std::size_t>(pair.category)] = '1';
    const std::string selection = "Category=" + categories + "\r\nArea=" + prefectures + "\r\n";

    WriteSettings("[Config]\r\nHost=" + server_.Host() + "\r\n" + selection);
    ShownWindow();
    dialogs_.answers = {MessageAnswer::No};
    Start(OutputFile());
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(LastResult().Outcome(), RunOutcome::RowsWritten);
    EXPECT_EQ(ReadFile(OutputFile()), ExpectedCsv({pair.prefecture}, {pair.category}));
    CloseWindow();

    server_.ClearRequests();
    WriteSettings("[Config]\r\nHost=" + server_.Host() + "\r\nProxy=http://" + closed.Host() +
                  "\r\n" + selection);
    engine_.retryWaits = {std::chrono::milliseconds(0), std::chrono::milliseconds(0)};
    ShownWindow();
    Start(OutputFile("through-proxy.csv"));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(LastResult().Outcome(), RunOutcome::SiteUnreachable);
    EXPECT_TRUE(server_.Requests().empty());
}

}  // namespace
}  // namespace kestrova::test
