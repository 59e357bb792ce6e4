// The program kestrova: one instance per user session, one main window.
#include <QApplication>
#include <QString>
#include <QTranslator>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

#include "app/application.h"
#include "app/instance_lock.h"
#include "common/path_text.h"
#include "fetch/engine_settings.h"
#include "kestrova_config.h"
#include "settings/resolved_settings.h"
#include "ui/dialogs.h"
#include "ui/main_window.h"

namespace {

// The version and the site this copy harvests: the build's default, and what the tvr.ini the
// window reads says instead. Needs no display.
void PrintVersion(const kestrova::ResolvedSettings& settings) {
    std::printf("kestrova %s\ndefault site: %s\n", kestrova::kVersion, kestrova::kDefaultSiteHost);
    if (!settings.fileRead) {
        return;
    }
    const kestrova::SiteSettings& site = settings.site;
    const std::string file = kestrova::PathText(*settings.fileRead);
    if (site.hostFromFile) {
        std::printf("site in %s: %s\n", file.c_str(), site.host.c_str());
    }
    if (!site.proxy.empty()) {
        std::printf("proxy in %s: %s\n", file.c_str(), site.proxy.c_str());
    }
    for (const kestrova::InvalidSetting& invalid : site.invalid) {
        std::printf("%s: %s=%s is not valid; the default is used\n", file.c_str(),
                    invalid.key.c_str(), invalid.value.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Found once: the window and --version show the same settings.
    const kestrova::ResolvedSettings settings =
        kestrova::ResolveSettings(kestrova::ProgramFolder(argv[0]), kestrova::kDefaultSiteHost);
    if (argc > 1 && (std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "-V") == 0)) {
        PrintVersion(settings);
        return 0;
    }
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
                     kestrova::PathText(lockPath).c_str());
    }
    kestrova::KestrovaApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kestrova"));
    QApplication::setApplicationVersion(QString::fromUtf8(kestrova::kVersion));
    // No application display name: Qt would append it to every dialog's caption.
    // The dock matches the window to kestrova.desktop, which also names the taskbar entry.
    QApplication::setDesktopFileName(QStringLiteral("kestrova"));
    QTranslator japanese;
    kestrova::InstallJapaneseTranslation(japanese, settings.programFolder);

    kestrova::QtDialogs dialogs;
    kestrova::MainWindow window(settings, kestrova::EngineSettings{}, dialogs);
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
