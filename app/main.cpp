// The program kestrova: one instance per user session, one main window.
#include <QApplication>
#include <QString>
#include <QTranslator>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/application.h"
#include "app/arguments.h"
#include "app/instance_lock.h"
#include "app/program_text.h"
#include "common/path_text.h"
#include "common/standard_streams.h"
#include "kestrova_config.h"
#include "run/run.h"
#include "settings/resolved_settings.h"
#include "settings/settings_place.h"
#include "ui/dialogs.h"
#include "ui/form_style.h"
#include "ui/main_window.h"

namespace {

constexpr int kUsageExit = 2;

// Held for the program's life, or nothing when another instance holds it (the caller ends) or
// none can be had (the window starts without it, as a second window is a lesser harm than none,
// and each run still locks its own output file).
std::optional<kestrova::InstanceLock> TakeInstanceLock(bool& heldElsewhere) {
    const std::filesystem::path lockPath = kestrova::DefaultInstanceLockPath();
    std::optional<kestrova::InstanceLock> lock = kestrova::InstanceLock::TryAcquire(lockPath);
    heldElsewhere = !lock && kestrova::LockHeldElsewhere(lockPath);
    if (!lock && !heldElsewhere) {
        std::fprintf(stderr,
                     "kestrova: cannot create the single-instance lock %s (its folder must be "
                     "this user's alone); starting without it\n",
                     kestrova::PathText(lockPath).c_str());
    }
    return lock;
}

}  // namespace

int main(int argc, char** argv) {
    // Before any file is opened: a closed standard stream must not become another file.
    kestrova::OpenClosedStandardStreams();
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    const kestrova::Arguments request = kestrova::ReadArguments(arguments);
    if (request.request == kestrova::StartRequest::UsageError) {
        std::fputs(kestrova::UsageErrorText(request.stray).c_str(), stderr);
        return kUsageExit;
    }
    // Found once: the window, --help and --version show the same settings, without a display.
    const kestrova::ResolvedSettings settings =
        kestrova::ResolveSettings(kestrova::ProgramFolder(argv[0]), kestrova::kDefaultSiteHost);
    if (request.request != kestrova::StartRequest::Window) {
        const std::string text = request.request == kestrova::StartRequest::Help
                                     ? kestrova::HelpText(settings)
                                     : kestrova::VersionText(settings);
        std::fputs(text.c_str(), stdout);
        return 0;
    }
    bool heldElsewhere = false;
    const auto instanceLock = TakeInstanceLock(heldElsewhere);
    if (heldElsewhere) {
        return 1;  // Kestrova already runs in this session
    }
    kestrova::KestrovaApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kestrova"));
    QApplication::setApplicationVersion(QString::fromUtf8(kestrova::kVersion));
    // No application display name: Qt would append it to every dialog's caption.
    // The dock matches the window to kestrova.desktop, which also names the taskbar entry.
    QApplication::setDesktopFileName(QStringLiteral("kestrova"));
    // Every window and box carries the program's icon, also one shown before the window is up.
    QApplication::setWindowIcon(kestrova::form::ProgramIcon());
    QTranslator japanese;
    kestrova::InstallJapaneseTranslation(japanese, settings.programFolder);

    kestrova::QtDialogs dialogs;
    kestrova::RunRequest run;
    run.journalFolder = kestrova::UserStateFolder();
    kestrova::MainWindow window(settings, run, dialogs);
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
