// Listens on a bus, over its own connection, for the dock's launcher-entry Update signals.
#pragma once

#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <ostream>

namespace kestrova::test {

class UpdateRecorder : public QObject {
    Q_OBJECT
  public:
    explicit UpdateRecorder(const QString& busAddress);
    ~UpdateRecorder() override;

    bool listening() const { return listening_; }
    // Waits (running the event loop) until `count` signals have arrived or a few seconds passed.
    const QList<QDBusMessage>& waitFor(qsizetype count);
    // The unique connection names on the bus, ours included.
    QStringList connectionsOnBus() const;

  private Q_SLOTS:
    void record(const QDBusMessage& update);

  private:
    QString connectionName_;
    bool listening_ = false;
    QList<QDBusMessage> updates_;
};

// "key=type:value" for each property of an Update signal, in key order, for readable comparisons.
QString DescribeProperties(const QDBusMessage& update);

}  // namespace kestrova::test

// Readable QString values in test failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << text.toStdString();
}
