// A private D-Bus session bus for one test process: a real dbus-daemon, stopped on destruction.
#pragma once

#include <gtest/gtest.h>
#include <QProcess>
#include <QString>

#include <optional>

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

// One bus for the whole test process, put into the environment before the first test: the
// taskbar unit keeps its connection for the life of the process.
class PrivateBusEnvironment : public ::testing::Environment {
  public:
    void SetUp() override;
    void TearDown() override { bus_.reset(); }
    const QString& address() const { return bus_->address(); }

  private:
    std::optional<PrivateSessionBus> bus_;
};

}  // namespace kestrova::test
