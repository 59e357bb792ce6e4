// The program kestrova: one instance per user session, one main window.
#include <QApplication>
#include <QString>
#include <QTranslator>
#include <exception>

#include "app/application.h"
#include "app/instance_lock.h"
#include "fetch/engine_settings.h"
#include "ui/dialogs.h"
#include "ui/uniTavren.h"

int main(int argc, char** argv) {
    const auto instanceLock =
        kestrova::InstanceLock::TryAcquire(kestrova::DefaultInstanceLockPath());
    if (!instanceLock) {
        return 1;
    }
    kestrova::KestrovaApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kestrova"));
    // No application display name: Qt would append it to every dialog's caption.
    // The dock matches the window to kestrova.desktop, which also names the taskbar entry.
    QApplication::setDesktopFileName(QStringLiteral("kestrova"));
    QTranslator japanese;
    kestrova::InstallJapaneseTranslation(japanese);

    kestrova::QtDialogs dialogs;
    kestrova::TFrmMain window(QApplication::applicationDirPath().toStdString(),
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
