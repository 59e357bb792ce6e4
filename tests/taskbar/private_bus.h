// A private D-Bus session bus for one test process: a real dbus-daemon, stopped on destruction.
#pragma once

#include <QProcess>
#include <QString>

namespace kestrova::test {

class PrivateSessionBus {
  public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    // Empty when the daemon could not be started; `error()` then says why.
    const QString& address() const { return address_; }
    const QString& error() const { return error_; }

  private:
    QProcess daemon_;
    QString address_;
    QString error_;
};

}  // namespace kestrova::test
