/*
 * Runs a dbus-daemon as a child process and points this process's session bus variable at the
 * address it prints. A failed start leaves the address empty and an error text, which SetUp
 * reports before it touches the variable. The daemon ends with the object that started it.
 */
#include "private_bus.h"

#include <QStringList>

#include <sys/prctl.h>

#include <csignal>

namespace kestrova::test {

PrivateSessionBus::PrivateSessionBus() {
    daemon_.setProgram(QStringLiteral("dbus-daemon"));
    // --nofork keeps the daemon in the very process QProcess started, so that terminate, kill and
    // the parent-death signal reach it.
    daemon_.setArguments({QStringLiteral("--session"), QStringLiteral("--print-address"),
                          QStringLiteral("--nofork")});
    // A test killed on timeout must not leave its daemon behind.
    daemon_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    daemon_.start(QIODevice::ReadOnly);
    if (!daemon_.waitForStarted(5000)) {
        error_ =
            QStringLiteral("dbus-daemon did not start (package dbus): ") + daemon_.errorString();
        return;
    }
    // The daemon prints its address once it listens.
    while (!daemon_.canReadLine() && daemon_.waitForReadyRead(5000)) {
    }
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    if (address_.isEmpty()) {
        error_ = QStringLiteral("dbus-daemon printed no address: ") +
                 QString::fromLocal8Bit(daemon_.readAllStandardError());
    }
}

PrivateSessionBus::~PrivateSessionBus() {
    if (daemon_.state() == QProcess::NotRunning) {
        return;
    }
    // SIGTERM first; SIGKILL only if the daemon is still there after three seconds.
    daemon_.terminate();
    if (!daemon_.waitForFinished(3000)) {
        daemon_.kill();
        daemon_.waitForFinished(3000);
    }
}

void PrivateBusEnvironment::SetUp() {
    bus_.emplace();
    ASSERT_FALSE(bus_->address().isEmpty()) << bus_->error().toStdString();
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus_->address().toUtf8());
}

}  // namespace kestrova::test
