/*
 * Subscribes to launcher-entry signals over a named connection, collects them as the event loop
 * delivers them, and turns a message into text for comparison. Messages pile up for the object's
 * life, so waitFor takes a running total and callers keep count of what they have seen. Bus
 * queries find the connection again by its name.
 */
#include "update_recorder.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QMap>

namespace kestrova::test {

UpdateRecorder::UpdateRecorder(const QString& busAddress)
    : connectionName_(QStringLiteral("test-update-recorder")) {
    QDBusConnection connection = QDBusConnection::connectToBus(busAddress, connectionName_);
    // The empty service and path match signals from any sender and object.
    listening_ = connection.isConnected() &&
                 connection.connect(QString(), QString(),
                                    QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                    QStringLiteral("Update"), this, SLOT(record(QDBusMessage)));
    // A round trip makes sure the daemon has the match rule before anyone sends.
    static_cast<void>(connectionsOnBus());
}

UpdateRecorder::~UpdateRecorder() {
    // The name is fixed, and connectToBus returns an existing connection of the same name, so it
    // must be freed for the next recorder.
    QDBusConnection::disconnectFromBus(connectionName_);
}

const QList<QDBusMessage>& UpdateRecorder::waitFor(qsizetype count) {
    const QDeadlineTimer deadline(5000);
    while (updates_.size() < count && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return updates_;
}

QStringList UpdateRecorder::connectionsOnBus() const {
    const QDBusConnection connection(connectionName_);
    QStringList unique;
    if (connection.isConnected()) {
        for (const QString& name : connection.interface()->registeredServiceNames().value()) {
            // Unique names begin with a colon; well-known ones such as org.freedesktop.DBus are
            // aliases and would count a connection twice.
            if (name.startsWith(QLatin1Char(':'))) {
                unique << name;
            }
        }
    }
    return unique;
}

void UpdateRecorder::record(const QDBusMessage& update) {
    updates_ << update;
}

QString DescribeProperties(const QDBusMessage& update) {
    if (update.arguments().size() != 2) {
        return QStringLiteral("<%1 arguments>").arg(update.arguments().size());
    }
    QMap<QString, QVariant> properties;
    // The dictionary arrives still marshalled; reading it into a QMap also sorts it by key.
    const auto argument = update.arguments().at(1).value<QDBusArgument>();
    argument >> properties;
    QStringList parts;
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        QVariant value = it.value();
        if (value.userType() == qMetaTypeId<QDBusVariant>()) {
            value = value.value<QDBusVariant>().variant();
        }
        // 17 significant digits tell any two doubles apart: 3/10 gives 0.29999999999999999, while
        // 3/4 stays 0.75.
        const QString text = value.typeId() == QMetaType::Double
                                 ? QString::number(value.toDouble(), 'g', 17)
                                 : value.toString();
        parts << it.key() + QLatin1Char('=') + QString::fromLatin1(value.typeName()) +
                     QLatin1Char(':') + text;
    }
    return parts.join(QLatin1Char(' '));
}

}  // namespace kestrova::test
