// A run's progress reaches the dock over a real private session bus.
#include <QDBusMessage>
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

}  // namespace
}  // namespace kestrova::test
