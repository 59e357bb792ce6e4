// What the window tells when the site goes away for longer than the outage limit. Linux only: the
// Windows test programs' sites run on the Linux side, which cannot take one down mid-run.
#include <QDateTime>
#include <chrono>
#include <cstdlib>

#include "run_fixture.h"
#include "testsite/hostile_server.h"
#include "testsite/site_server.h"

namespace kestrova::test {
namespace {

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

// The site goes away for longer than the outage limit: the run ends, and the message says the
// rows so far are kept, and where.
TEST_F(WindowRunTest, AnOutageLongerThanTheLimitKeepsTheRowsAndSaysSo) {
    testsite::SiteWithOutages site(&Model());
    engine_.siteHost = site.Host();
    engine_.spotPause = std::chrono::milliseconds(20);
    engine_.retryWaits = {std::chrono::milliseconds(1), std::chrono::milliseconds(1)};
    engine_.outage.waits = {std::chrono::milliseconds(50)};
    engine_.outage.limit = std::chrono::milliseconds(300);
    ShownWindow();
    Tick({{0, 0}, {1, 1}, {2, 2}});
    Start(OutputFile());
    ASSERT_TRUE(WaitForFirstRow(OutputFile()));
    site.TakeDown();
    ASSERT_TRUE(WaitForEnd());

    EXPECT_EQ(LastResult().Outcome(), RunOutcome::SiteUnreachable);
    const std::size_t rows = RowCount(ReadFile(OutputFile()));
    EXPECT_EQ(static_cast<std::int32_t>(rows), LastResult().rowsWritten);
    EXPECT_TRUE(LastResult().failures.empty()) << "the outage's pages became failed rows";
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].text,
              Utf8("サイトに接続できない状態が続いたため、取得を中断しました。\n"
                   "%1件の代理店情報を「%2」に保存しました。\n"
                   "しばらく時間を置いてから再度実行してください。\n取得先: %3")
                  .arg(rows)
                  .arg(QStringFromPath(OutputFile()))
                  .arg(QString::fromStdString(engine_.siteHost)));
    EXPECT_EQ(dialogs_.messages[0].caption, Utf8("Error"));
    ExpectIdle();
}

// A site that accepts and never answers: the status line says so, with the time since it has not
// answered, while the run still waits; Cancel ends the wait.
TEST_F(WindowRunTest, ASilentSiteIsToldOnTheStatusLine) {
    testsite::HostileServer silent(&Model());
    silent.Script("/search/spots", {testsite::Silence()});
    engine_.siteHost = silent.Host();
    engine_.downloadLimits.silenceNotice = std::chrono::milliseconds(200);
    engine_.downloadLimits.stallTimeout = std::chrono::seconds(20);
    ShownWindow();
    Tick({{0, 0}});
    const QDateTime asked = QDateTime::currentDateTime();
    Start(OutputFile());
    const QString told = Utf8("サイトが応答しません（");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Status().text().startsWith(told); }, 10000))
        << Status().text().toStdString();
    // The time the request was sent, to the second.
    const QString since = Status().text().mid(told.size(), 8);
    const QTime sinceTime = QTime::fromString(since, QStringLiteral("HH:mm:ss"));
    ASSERT_TRUE(sinceTime.isValid()) << since.toStdString();
    EXPECT_LE(std::abs(sinceTime.secsTo(asked.time())), 1) << since.toStdString();
    EXPECT_TRUE(Status().text().endsWith(Utf8(" から応答を待っています）")));

    dialogs_.answers = {MessageAnswer::Yes};
    QTest::mouseClick(&CancelButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(LastResult().Outcome(), RunOutcome::Stopped);
    ExpectIdle();
}

}  // namespace
}  // namespace kestrova::test
