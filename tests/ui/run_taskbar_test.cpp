// A run's progress reaches the dock over a real private session bus.
#include <QDBusMessage>
#include <QRegularExpression>
#include <optional>

#include "private_bus.h"
#include "run_fixture.h"
#include "taskbar/taskbar_progress.h"
#include "update_recorder.h"

namespace kestrova::test {
namespace {

// The bus must be in the environment before the window first probes the taskbar.
auto* const busEnvironment = static_cast<PrivateBusEnvironment*>(
    ::testing::AddGlobalTestEnvironment(new PrivateBusEnvironment));

using RunTaskbarTest = WindowRunTest;

TEST_F(RunTaskbarTest, EachSearchStepsTheDockProgressAndTheEndRemovesIt) {
    UpdateRecorder recorder(busEnvironment->address());
    ASSERT_TRUE(recorder.listening());
    ShownWindow();
    ASSERT_TRUE(TaskbarProgress().IsAvailable());  // the window holds the connection
    Tick({{0, 0}, {1, 0}});
    dialogs_.answers = {MessageAnswer::No, MessageAnswer::No};
    Start(OutputFile());
    ASSERT_TRUE(WaitForEnd());

    const QList<QDBusMessage>& updates = recorder.waitFor(3);
    ASSERT_EQ(updates.size(), 3);
    EXPECT_EQ(DescribeProperties(updates[0]),
              QStringLiteral("progress=double:0.5 progress-visible=bool:true"));
    EXPECT_EQ(DescribeProperties(updates[1]),
              QStringLiteral("progress=double:1 progress-visible=bool:true"));
    EXPECT_EQ(DescribeProperties(updates[2]),
              QStringLiteral("progress-visible=bool:false urgent=bool:false"));
}

TEST_F(RunTaskbarTest, ARunEndedByClosingTheWindowLeavesTheDockProgressAlone) {
    UpdateRecorder recorder(busEnvironment->address());
    ASSERT_TRUE(recorder.listening());
    engine_.spotPause = std::chrono::milliseconds(60);
    MainWindow& window = ShownWindow();
    Tick({PairWithHits(3)});
    Start(OutputFile());
    ASSERT_TRUE(WaitForFirstRow(OutputFile()));

    dialogs_.answers = {MessageAnswer::Yes};
    EXPECT_FALSE(window.close());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 10000));

    // The one search's step shows the bar; nothing hides it before the program ends.
    recorder.waitFor(1);
    QTest::qWait(300);  // room for an update that must not come
    const QList<QDBusMessage>& updates = recorder.waitFor(1);
    ASSERT_EQ(updates.size(), 1);
    EXPECT_EQ(DescribeProperties(updates[0]),
              QStringLiteral("progress=double:1 progress-visible=bool:true"));
}

// The updates up to the one that hides the bar at the end of the run.
QStringList UpdatesToTheEnd(UpdateRecorder& recorder) {
    const QString hidden = QStringLiteral("progress-visible=bool:false urgent=bool:false");
    QStringList described;
    for (qsizetype count = 1;; ++count) {
        const QList<QDBusMessage>& updates = recorder.waitFor(count);
        if (updates.size() < count) {
            return described;
        }
        described.append(DescribeProperties(updates.at(count - 1)));
        if (described.last() == hidden) {
            return described;
        }
    }
}

// The site goes away during a run: the status line says that it cannot be reached and when the
// next try is, the dock shows the paused state, the progress bar's tooltip tells the time left;
// once the site is back, the run ends with every row, as if nothing had happened.
TEST_F(RunTaskbarTest, AnOutageIsShownOnTheStatusLineAndTheDockAndWaitedOut) {
    UpdateRecorder recorder(busEnvironment->address());
    ASSERT_TRUE(recorder.listening());
    testsite::SiteWithOutages site(&Model());
    engine_.siteHost = site.Host();
    engine_.spotPause = std::chrono::milliseconds(20);
    engine_.retryWaits = {std::chrono::milliseconds(1), std::chrono::milliseconds(1)};
    engine_.outage.waits = {std::chrono::seconds(1)};
    const std::vector<int> prefectures = {0, 1, 2, 3};
    const std::vector<int> categories = {0, 1, 2};
    ShownWindow();
    for (const int prefecture : prefectures) {
        Prefectures().SetChecked(prefecture, true);
    }
    for (const int category : categories) {
        Categories().SetChecked(category, true);
    }
    dialogs_.answers = {MessageAnswer::No};
    Start(OutputFile());
    ASSERT_TRUE(WaitForFirstRow(OutputFile()));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Progress().toolTip().contains(QString::fromUtf8("残り時間")); }, 10000));

    site.TakeDown();
    const QRegularExpression waiting(
        QString::fromUtf8("^サイトに接続できません。次の再試行 \\d\\d:\\d\\d:\\d\\d$"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return waiting.match(Status().text()).hasMatch(); }, 20000))
        << Status().text().toStdString();
    site.BringBack();
    ASSERT_TRUE(WaitForEnd());

    EXPECT_EQ(LastResult().Outcome(), RunOutcome::RowsWritten);
    std::string expected = ExpectedCsv(prefectures, categories);
    for (std::size_t at = expected.find(server_.Host()); at != std::string::npos;
         at = expected.find(server_.Host(), at + 1)) {
        expected.replace(at, server_.Host().size(), site.Host());
    }
    EXPECT_EQ(ReadFile(OutputFile()), expected);
    EXPECT_TRUE(Progress().toolTip().isEmpty());
    // Paused while waiting, normal again after: the launcher entry shows both as a bar without a
    // new value (it has no paused look of its own).
    const QStringList updates = UpdatesToTheEnd(recorder);
    const QString stateOnly = QStringLiteral("progress-visible=bool:true urgent=bool:false");
    EXPECT_GE(updates.count(stateOnly), 2) << updates.join(QLatin1Char('\n')).toStdString();
    ASSERT_FALSE(updates.isEmpty());
    EXPECT_EQ(updates.last(), QStringLiteral("progress-visible=bool:false urgent=bool:false"));
}

}  // namespace
}  // namespace kestrova::test
