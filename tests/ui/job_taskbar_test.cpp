// A run's progress reaches the dock over a real private session bus.
#include <QDBusMessage>
#include <optional>

#include "job_fixture.h"
#include "private_bus.h"
#include "update_recorder.h"

namespace kestrova::test {
namespace {

// The bus must be in the environment before the window first probes the taskbar.
auto* const busEnvironment = static_cast<PrivateBusEnvironment*>(
    ::testing::AddGlobalTestEnvironment(new PrivateBusEnvironment));

using JobTaskbarTest = JobTest;

TEST_F(JobTaskbarTest, EachSearchStepsTheDockProgressAndTheEndRemovesIt) {
    UpdateRecorder recorder(busEnvironment->address());
    ASSERT_TRUE(recorder.listening());
    TFrmMain& window = ShownWindow();
    ASSERT_TRUE(window.TaskbarReady);
    Tick(window, {{0, 0}, {1, 0}});
    dialogs_.answers = {MessageAnswer::No, MessageAnswer::No};
    Start(window, OutputFile());
    ASSERT_TRUE(WaitForEnd(window));

    const QList<QDBusMessage>& updates = recorder.waitFor(3);
    ASSERT_EQ(updates.size(), 3);
    EXPECT_EQ(DescribeProperties(updates[0]),
              QStringLiteral("progress=double:0.5 progress-visible=bool:true"));
    EXPECT_EQ(DescribeProperties(updates[1]),
              QStringLiteral("progress=double:1 progress-visible=bool:true"));
    EXPECT_EQ(DescribeProperties(updates[2]),
              QStringLiteral("progress-visible=bool:false urgent=bool:false"));
}

}  // namespace
}  // namespace kestrova::test
