// The first day: a copy that points at no site it can reach says which site it tried and how to
// set one, and the dialog 「取得先の設定」 (from that box, the context menu or Ctrl+,) writes
// tvr.ini so that the next run harvests the site.
#include <QMenu>
#include <QTimer>

#include "run_fixture.h"

namespace kestrova::test {
namespace {

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

const QString kNoSiteSet = Utf8(
    "\n取得先のサイトはまだ設定されていません。\n"
    "「取得先の設定」で、取得するサイトのアドレスを入力してください\n"
    "（ウィンドウを右クリック、または Ctrl+,）。");

QString Unreachable(const std::string& host) {
    return Utf8(
               "サイトへのアクセスができませんでした。\r\n"
               "しばらく時間を置いてから再度実行してください。\n取得先: ") +
           QString::fromStdString(host);
}

class FirstDaySiteTest : public WindowRunTest {
  protected:
    void SetUp() override {
        WindowRunTest::SetUp();
        engine_.siteHost = closed_.Host();  // the build's default: nothing answers there
        engine_.retryWaits = {std::chrono::milliseconds(0), std::chrono::milliseconds(0)};
    }

    testsite::ClosedPort closed_;
};

TEST_F(FirstDaySiteTest, TheFirstRunNamesTheSiteAndItsBoxOpensTheDialogThatSetsIt) {
    ShownWindow();
    const Pair pair = PairWithHits(2);
    Tick({pair});
    dialogs_.actions = {true};
    dialogs_.siteAnswers = {SiteDialogValues{
        QString::fromStdString("  http://" + server_.Host() + "/search/spots  "), QString()}};
    // The dialog opens once the window is at rest again.
    dialogs_.whileAskingSite = [&] { ExpectIdle(); };
    Start(OutputFile());
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(LastResult().Outcome(), RunOutcome::SiteUnreachable);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs_.siteDialogsOpened.empty(); }, 5000));
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].text, Unreachable(closed_.Host()) + kNoSiteSet);
    EXPECT_EQ(dialogs_.offeredActions, std::vector<QString>{Utf8("取得先の設定(&S)...")});
    // The dialog opens empty (no site was set) and names the default and the file it writes.
    ASSERT_EQ(dialogs_.siteDialogsOpened.size(), 1u);
    EXPECT_TRUE(dialogs_.siteDialogsOpened[0].host.isEmpty());
    EXPECT_EQ(dialogs_.siteDialogSettings[0].defaultHost, QString::fromStdString(closed_.Host()));
    EXPECT_EQ(dialogs_.siteDialogSettings[0].settingsFile, QStringFromPath(SettingsFile()));
    EXPECT_EQ(ReadSettings(), "[Config]\r\nHost=" + server_.Host() + "\r\n");
    EXPECT_NE(StartButton().toolTip().indexOf(QString::fromStdString("取得先: " + server_.Host())),
              -1);
    ExpectIdle();

    dialogs_.answers = {MessageAnswer::No};
    Start(OutputFile());
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(LastResult().Outcome(), RunOutcome::RowsWritten);
    EXPECT_EQ(ReadFile(OutputFile()), ExpectedCsv({pair.prefecture}, {pair.category}));
    EXPECT_EQ(dialogs_.unexpected, 0);
}

// A site the file names: the box names it and tells nothing about setting one.
TEST_F(FirstDaySiteTest, AnUnreachableSiteThatWasSetIsNamedWithItsProxy) {
    const testsite::ClosedPort proxy;
    WriteSettings("[Config]\r\nHost=http://" + closed_.Host() + "/\r\nProxy=" + proxy.Host() +
                  "\r\n");
    ShownWindow();
    Tick({PairWithHits(1)});
    Start(OutputFile());
    ASSERT_TRUE(WaitForEnd());
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].text,
              Unreachable(closed_.Host()) +
                  QString::fromStdString("（プロキシ http://" + proxy.Host() + " 経由）"));
    EXPECT_TRUE(dialogs_.siteDialogsOpened.empty());
}

// A value that cannot be used is told with the right form, and the dialog opens again on what
// was typed; the file keeps every other line as it was.
TEST_F(FirstDaySiteTest, TheDialogRefusesWhatCannotBeUsedAndKeepsTheRestOfTheFile) {
    const std::string before =
        "; the office's settings\r\n[Config]\r\nCategory=100000000\r\nHost=old.example.jp\r\n"
        "[Other]\r\nkey=value\r\n";
    WriteSettings(before);
    ShownWindow();
    const SiteDialogValues wrongHost{Utf8("https://directory.example.jp/"), QString()};
    const SiteDialogValues wrongProxy{Utf8("directory.example.jp"), Utf8("proxy.example.jp")};
    const SiteDialogValues right{Utf8("directory.example.jp"), Utf8("proxy.example.jp:8080")};
    dialogs_.siteAnswers = {wrongHost, wrongProxy, right};
    QTest::keyClick(&Window(), Qt::Key_Comma, Qt::ControlModifier);

    ASSERT_EQ(dialogs_.siteDialogsOpened.size(), 3u);
    EXPECT_EQ(dialogs_.siteDialogsOpened[0].host, Utf8("old.example.jp"));
    EXPECT_EQ(dialogs_.siteDialogsOpened[1].host, wrongHost.host);
    EXPECT_EQ(dialogs_.siteDialogsOpened[2].proxy, wrongProxy.proxy);
    ASSERT_EQ(dialogs_.messages.size(), 2u);
    EXPECT_EQ(dialogs_.messages[0].text,
              Utf8("取得先のサイト「https://directory.example.jp/」は使えません。\n"
                   "正しい書き方の例: Host=directory.example.jp"
                   "（または Host=http://directory.example.jp/）"));
    EXPECT_EQ(dialogs_.messages[1].text,
              Utf8("プロキシ「proxy.example.jp」は使えません。\n"
                   "正しい書き方の例: Proxy=http://proxy.example.jp:8080"));
    EXPECT_EQ(ReadSettings(),
              "; the office's settings\r\n[Config]\r\nCategory=100000000\r\n"
              "Host=directory.example.jp\r\nProxy=http://proxy.example.jp:8080\r\n"
              "[Other]\r\nkey=value\r\n");

    // Emptied again: the default site and direct access, the lines kept empty.
    dialogs_.siteAnswers = {SiteDialogValues{}};
    QTest::keyClick(&Window(), Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(ReadSettings(),
              "; the office's settings\r\n[Config]\r\nCategory=100000000\r\nHost=\r\nProxy=\r\n"
              "[Other]\r\nkey=value\r\n");
    EXPECT_EQ(StartButton().toolTip().indexOf(Utf8("プロキシ")), -1);
    EXPECT_EQ(dialogs_.unexpected, 0);
}

// A tvr.ini the window could not understand is never written over, from the dialog either: the
// user is told, and the site stays as it was.
TEST_F(FirstDaySiteTest, AFileThatCouldNotBeReadIsNotWrittenOverByTheDialog) {
    const std::string unreadable = std::string("[Config]\r\nHost=old.example.jp\r\n") + '\0';
    WriteSettings(unreadable);
    ShownWindow();
    dialogs_.messages.clear();  // the start's message about the file
    dialogs_.siteAnswers = {SiteDialogValues{Utf8("directory.example.jp"), QString()}};
    QTest::keyClick(&Window(), Qt::Key_Comma, Qt::ControlModifier);
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].text, Utf8("取得先の設定を保存できませんでした。\n") +
                                             QStringFromPath(SettingsFile()) +
                                             Utf8(" を読み取れないため、書き換えません"));
    EXPECT_EQ(ReadSettings(), unreadable);
    EXPECT_EQ(StartButton().toolTip().indexOf(Utf8("directory.example.jp")), -1);
}

// A mouse user finds the dialog on the window's context menu, with its key beside it.
TEST_F(FirstDaySiteTest, TheWindowsContextMenuOffersTheDialog) {
    ShownWindow();
    dialogs_.siteAnswers = {std::nullopt};
    bool offered = false;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->actions().size(), 1);
        QAction* action = menu->actions().constFirst();
        EXPECT_EQ(action->text(), Utf8("取得先の設定(&S)..."));
        EXPECT_EQ(action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
        offered = true;
        menu->hide();
        action->trigger();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(200, 262),
                            Window().mapToGlobal(QPoint(200, 262)));
    QApplication::sendEvent(&Window(), &event);
    EXPECT_TRUE(offered);
    EXPECT_EQ(dialogs_.siteDialogsOpened.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(SettingsFile()));  // cancelled: nothing written
}

}  // namespace
}  // namespace kestrova::test
