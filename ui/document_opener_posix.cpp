#include <QCoreApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <memory>

#include "ui/document_opener.h"

namespace kestrova {

namespace {

// xdg-open may wait for the program it started; an exit after this long is that program's,
// not a sign that no program was found.
constexpr qint64 kOpenerAnswerMs = 20000;

void TellLater(QObject* context, std::function<void()> failed) {
    QTimer::singleShot(0, context, std::move(failed));
}

}  // namespace

void OpenInDesktop(const QString& path, QObject* context, std::function<void()> failed) {
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        // Another way the desktop may offer (a portal, say); Qt says only whether it started.
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
            TellLater(context, std::move(failed));
        }
        return;
    }
    // Owned by the application, so that a window closing meanwhile does not end the opener.
    auto* process = new QProcess(QCoreApplication::instance());
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QPointer<QObject> watcher(context);
    auto tell = [watcher, failed = std::move(failed), process]() mutable {
        process->deleteLater();
        if (watcher && failed) {
            std::exchange(failed, nullptr)();
        }
    };
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [tell, process](QProcess::ProcessError error) mutable {
                         if (error == QProcess::FailedToStart) {
                             tell();
                         }
                     });
    QObject::connect(process, &QProcess::finished, process,
                     [tell, process, started](int exitCode, QProcess::ExitStatus status) mutable {
                         if ((status != QProcess::NormalExit || exitCode != 0) &&
                             started->elapsed() < kOpenerAnswerMs) {
                             tell();
                         } else {
                             process->deleteLater();
                         }
                     });
    process->setProgram(opener);
    process->setArguments({path});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start();
}

}  // namespace kestrova
