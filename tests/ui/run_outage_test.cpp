// What the window tells when the site goes away for longer than the outage limit. Linux only: the
// Windows test programs' sites run on the Linux side, which cannot take one down mid-run.
#include <chrono>

#include "run_fixture.h"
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

}  // namespace
}  // namespace kestrova::test
