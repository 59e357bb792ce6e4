// The dock progress as it arrives on a real private session bus.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "private_bus.h"
#include "taskbar/taskbar_progress.h"
#include "update_recorder.h"

namespace kestrova::test {
namespace {

using test::DescribeProperties;
using test::UpdateRecorder;

// Set up by main() before the first test touches the unit.
test::PrivateBusEnvironment* busEnvironment = nullptr;

class TaskbarOnBus : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(recorder.listening()); }

    QString NextUpdate() {
        const auto& updates = recorder.waitFor(++seen);
        return updates.size() < seen ? QStringLiteral("<no signal>")
                                     : DescribeProperties(updates.at(seen - 1));
    }

    std::string SortedConnections() const {
        QStringList names = recorder.connectionsOnBus();
        names.sort();
        return names.join(QLatin1Char(' ')).toStdString();
    }

    UpdateRecorder recorder{busEnvironment->address()};
    qsizetype seen = 0;
};

const QString kShown = QStringLiteral("progress-visible=bool:true urgent=bool:false");
const QString kHidden = QStringLiteral("progress-visible=bool:false urgent=bool:false");
const QString kAlarm = QStringLiteral("progress-visible=bool:true urgent=bool:true");

QString Progress(const char* fraction) {
    return QStringLiteral("progress=double:") + QString::fromLatin1(fraction) +
           QStringLiteral(" progress-visible=bool:true");
}

// Runs first in its process: nothing may reach the bus before the unit is initialised, which
// then makes exactly one connection.
TEST_F(TaskbarOnBus, ConnectsOnceAndOnlyFromTheApplicationThread) {
    const qsizetype before = recorder.connectionsOnBus().size();
    const TaskbarProgress taskbar;
    ASSERT_TRUE(taskbar.IsAvailable());
    EXPECT_EQ(recorder.connectionsOnBus().size(), before + 1);

    std::thread worker([&taskbar] {
        EXPECT_FALSE(TaskbarProgress().IsAvailable());
        EXPECT_FALSE(taskbar.SetValue(1, 2));
        EXPECT_FALSE(taskbar.SetState(TaskbarState::Error));
    });
    worker.join();

    // Signals from one sender arrive in order, so the first one seen must be this one.
    ASSERT_TRUE(taskbar.SetValue(3, 4));
    EXPECT_EQ(NextUpdate(), Progress("0.75"));
}

TEST_F(TaskbarOnBus, SecondInitialisationKeepsTheConnection) {
    const TaskbarProgress first;
    ASSERT_TRUE(first.IsAvailable());
    const std::string afterFirst = SortedConnections();
    const TaskbarProgress second;
    EXPECT_TRUE(second.IsAvailable());
    ASSERT_TRUE(second.SetValue(1, 1));
    EXPECT_EQ(NextUpdate(), Progress("1"));
    EXPECT_EQ(SortedConnections(), afterFirst);
    // The signal came from one of those connections, so it is the unit's.
    EXPECT_NE(afterFirst.find(recorder.waitFor(1).front().service().toStdString()),
              std::string::npos);
}

TEST_F(TaskbarOnBus, SignalCarriesTheApplicationEntry) {
    const TaskbarProgress taskbar;
    ASSERT_TRUE(taskbar.IsAvailable());
    ASSERT_TRUE(taskbar.SetValue(1, 4));
    const auto& updates = recorder.waitFor(1);
    ASSERT_EQ(updates.size(), 1);
    const QDBusMessage& update = updates.front();
    EXPECT_EQ(update.type(), QDBusMessage::SignalMessage);
    EXPECT_EQ(update.interface(), QStringLiteral("com.canonical.Unity.LauncherEntry"));
    EXPECT_EQ(update.member(), QStringLiteral("Update"));
    EXPECT_TRUE(update.path().startsWith(QStringLiteral("/com/canonical/unity/launcherentry/")))
        << update.path().toStdString();
    EXPECT_EQ(update.signature(), QStringLiteral("sa{sv}"));
    EXPECT_EQ(update.arguments().value(0).toString(),
              QStringLiteral("application://kestrova.desktop"));
}

TEST_F(TaskbarOnBus, ValuesBecomeAFractionOfTheBar) {
    constexpr std::int64_t kHuge = std::numeric_limits<std::int64_t>::max();
    const struct {
        std::int64_t completed;
        std::int64_t total;
        const char* fraction;
    } cases[] = {
        {0, 10, "0"},
        {3, 10, "0.29999999999999999"},
        {10, 10, "1"},
        {15, 10, "1"},  // past the end: a full bar
        {5, 0, "0"},
        {0, 0, "0"},  // nothing to do yet: an empty bar, no division by zero
        {-2, 10, "0"},
        {4, -8, "0"},
        {kHuge - 1, kHuge, "1"},
    };
    const TaskbarProgress taskbar;
    ASSERT_TRUE(taskbar.IsAvailable());
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.completed << "/" << c.total);
        EXPECT_TRUE(taskbar.SetValue(c.completed, c.total));
        EXPECT_EQ(NextUpdate(), Progress(c.fraction));
    }
}

TEST_F(TaskbarOnBus, StatesShowHideOrAlarm) {
    using enum TaskbarState;
    const struct {
        TaskbarState state;
        const QString& look;
    } cases[] = {
        {Normal, kShown},
        {Error, kAlarm},
        {Paused, kShown},  // an error is cleared by any later state
        {Indeterminate, kShown},
        {None, kHidden},
        {static_cast<TaskbarState>(5), kHidden},  // unknown states hide the bar
        {static_cast<TaskbarState>(255), kHidden},
    };
    const TaskbarProgress taskbar;
    ASSERT_TRUE(taskbar.IsAvailable());
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        EXPECT_TRUE(taskbar.SetState(c.state));
        EXPECT_EQ(NextUpdate(), c.look);
    }
}

TEST_F(TaskbarOnBus, ValueAfterErrorKeepsTheAlarm) {
    const TaskbarProgress taskbar;
    ASSERT_TRUE(taskbar.IsAvailable());
    ASSERT_TRUE(taskbar.SetState(TaskbarState::Error));
    ASSERT_TRUE(taskbar.SetValue(1, 2));
    EXPECT_EQ(NextUpdate(), kAlarm);
    // The value leaves `urgent` alone, so the dock still shows the error.
    EXPECT_EQ(NextUpdate(), Progress("0.5"));
}

}  // namespace
}  // namespace kestrova::test

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const QCoreApplication app(argc, argv);  // Qt DBus delivers signals through its event loop
    kestrova::test::busEnvironment = static_cast<kestrova::test::PrivateBusEnvironment*>(
        testing::AddGlobalTestEnvironment(new kestrova::test::PrivateBusEnvironment));
    return RUN_ALL_TESTS();
}
