// Without a session bus the unit is unavailable: everything returns false and nothing happens.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

#include "taskbar/taskbar_progress.h"

namespace kestrova::test {
namespace {

TEST(TaskbarWithoutBus, EveryOperationIsAFailingNoOp) {
    const TaskbarProgress taskbar;
    EXPECT_FALSE(taskbar.IsAvailable());
    using enum TaskbarState;
    for (const auto state : {None, Indeterminate, Normal, Error, Paused}) {
        EXPECT_FALSE(taskbar.SetState(state));
    }
    EXPECT_FALSE(taskbar.SetValue(1, 2));
    EXPECT_FALSE(taskbar.SetValue(0, 0));
    // A later attempt tries again and fails the same way.
    const TaskbarProgress later;
    EXPECT_FALSE(later.IsAvailable());
    EXPECT_FALSE(later.SetValue(2, 2));
}

}  // namespace
}  // namespace kestrova::test

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // A bus address where nothing listens, and no X display to find a bus through.
    const QTemporaryDir empty;
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(empty.path()) + "/no-bus");
    qunsetenv("DISPLAY");
    const QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
