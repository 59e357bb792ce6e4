// The program kestrova: one instance per user session, one main window.
#include <QApplication>
#include <QString>
#include <QTranslator>
#include <cstdio>
#include <exception>

#include "app/application.h"
#include "app/instance_lock.h"
#include "fetch/engine_settings.h"
#include "kestrova_config.h"
#include "ui/dialogs.h"
#include "ui/main_window.h"

int main(int argc, char** argv) {
    const std::filesystem::path lockPath = kestrova::DefaultInstanceLockPath();
    const auto instanceLock = kestrova::InstanceLock::TryAcquire(lockPath);
    if (!instanceLock) {
        if (kestrova::LockHeldElsewhere(lockPath)) {
            return 1;  // Kestrova already runs in this session
        }
        // Nowhere to keep the lock (a full or read-only temp folder): a second window is a lesser
        // harm than no window at all, and each run still locks its own output file.
        std::fprintf(stderr,
                     "kestrova: cannot create the single-instance lock %s; starting without it\n",
                     lockPath.c_str());
    }
    kestrova::KestrovaApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kestrova"));
    QApplication::setApplicationVersion(QString::fromUtf8(kestrova::kVersion));
    // No application display name: Qt would append it to every dialog's caption.
    // The dock matches the window to kestrova.desktop, which also names the taskbar entry.
    QApplication::setDesktopFileName(QStringLiteral("kestrova"));
    QTranslator japanese;
    kestrova::InstallJapaneseTranslation(japanese);

    kestrova::QtDialogs dialogs;
    kestrova::MainWindow window(QApplication::applicationDirPath().toStdString(),
                                kestrova::EngineSettings{}, dialogs);
    window.show();
    try {
        QApplication::exec();
    } catch (const std::exception& error) {
        kestrova::ShowException(&error);
    } catch (...) {
        kestrova::ShowException(nullptr);
    }
    return 0;
}
