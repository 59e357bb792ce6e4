// Linux backend: the dock's launcher-entry progress, sent as the Update signal of
// com.canonical.Unity.LauncherEntry on the session bus. Docks that show it (Plasma, Ubuntu Dock,
// Dash to Dock, Plank) match the entry to our window through the application URI.
#include "taskbar/taskbar_progress.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QThread>
#include <QVariantMap>

#include <algorithm>
#include <array>
#include <cstddef>

namespace kestrova {
namespace {

const QString kConnectionName = QStringLiteral("kestrova-taskbar");
const QString kObjectPath = QStringLiteral("/com/canonical/unity/launcherentry/kestrova");
const QString kInterface = QStringLiteral("com.canonical.Unity.LauncherEntry");
const QString kApplicationUri = QStringLiteral("application://kestrova.desktop");

// What each state shows on the dock entry. The protocol has only a bar and an attention flag:
// indeterminate and paused keep the bar with its last value; error also asks for attention.
struct StateLook {
    bool progressVisible;
    bool urgent;
};
constexpr std::array<StateLook, 5> kStateLooks{{
    {false, false},  // TaskbarState::None
    {true, false},   // TaskbarState::Indeterminate
    {true, false},   // TaskbarState::Normal
    {true, true},    // TaskbarState::Error
    {true, false},   // TaskbarState::Paused
}};

// The one connection of the process, held by name in Qt's connection registry.
bool connectionHeld = false;

void DropConnection() {
    QDBusConnection::disconnectFromBus(kConnectionName);
    connectionHeld = false;
}

// Every call belongs on the thread that runs the application's event loop.
bool OnApplicationThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && app->thread() == QThread::currentThread();
}

bool Usable() {
    return connectionHeld && OnApplicationThread();
}

bool SendUpdate(const QVariantMap& properties) {
    QDBusMessage update =
        QDBusMessage::createSignal(kObjectPath, kInterface, QStringLiteral("Update"));
    update << kApplicationUri << properties;
    return QDBusConnection(kConnectionName).send(update);
}

// The dock draws a fraction from 0 to 1; an empty or negative range shows an empty bar.
double ProgressFraction(std::int64_t completed, std::int64_t total) {
    if (total <= 0) {
        return 0.0;
    }
    const double fraction = static_cast<double>(completed) / static_cast<double>(total);
    return std::clamp(fraction, 0.0, 1.0);
}

// Holds the process's one connection; true while it is held.
bool ConnectOnce() {
    if (!OnApplicationThread()) {
        return false;
    }
    if (connectionHeld) {
        return true;
    }
    const QDBusConnection connection =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, kConnectionName);
    if (!connection.isConnected()) {
        // Leaves nothing registered, so a later call tries afresh.
        QDBusConnection::disconnectFromBus(kConnectionName);
        return false;
    }
    connectionHeld = true;
    // Let go of the bus while Qt is still alive, not in a static destructor after it.
    qAddPostRoutine(DropConnection);
    return true;
}

}  // namespace

TaskbarProgress::TaskbarProgress() : available_(ConnectOnce()) {}

bool TaskbarProgress::SetState(TaskbarState state) const {
    if (!available_ || !Usable()) {
        return false;
    }
    const auto index = static_cast<std::size_t>(state);
    const StateLook look = index < kStateLooks.size() ? kStateLooks[index] : kStateLooks[0];
    return SendUpdate({{QStringLiteral("progress-visible"), look.progressVisible},
                       {QStringLiteral("urgent"), look.urgent}});
}

bool TaskbarProgress::SetValue(std::int64_t completed, std::int64_t total) const {
    if (!available_ || !Usable()) {
        return false;
    }
    // A value shows the bar, as a value does on any taskbar; the attention flag stays as it was.
    return SendUpdate({{QStringLiteral("progress"), ProgressFraction(completed, total)},
                       {QStringLiteral("progress-visible"), true}});
}

// The launcher entry protocol carries a bar and a count, no text.
bool TaskbarProgress::SetToolTip(const std::string& /*textUtf8*/) const {
    return false;
}

}  // namespace kestrova
