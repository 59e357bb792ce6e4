// Without a session bus the unit is unavailable: everything returns false and nothing happens.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

#include "taskbar/W7Taskbar.h"

namespace kestrova {
namespace {

TEST(TaskbarWithoutBus, EveryOperationIsAFailingNoOp) {
    EXPECT_FALSE(InitializeTaskbarAPI());
    using enum TTaskBarProgressState;
    for (const auto state : {tbpsNone, tbpsIndeterminate, tbpsNormal, tbpsError, tbpsPaused}) {
        EXPECT_FALSE(SetTaskbarProgressState(state));
    }
    EXPECT_FALSE(SetTaskbarProgressValue(1, 2));
    EXPECT_FALSE(SetTaskbarProgressValue(0, 0));
    // A later attempt tries again and fails the same way.
    EXPECT_FALSE(InitializeTaskbarAPI());
    EXPECT_FALSE(SetTaskbarProgressValue(2, 2));
}

}  // namespace
}  // namespace kestrova

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // A bus address where nothing listens, and no X display to find a bus through.
    const QTemporaryDir empty;
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(empty.path()) + "/no-bus");
    qunsetenv("DISPLAY");
    const QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
