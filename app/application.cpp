/*
 * Qt hands each event to notify, which turns an exception escaping from it into an error box and
 * lets the event loop go on. main uses the same box for what escapes exec.
 */
#include "app/application.h"

#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>

#include "ui/path_qstring.h"

namespace kestrova {

KestrovaApplication::KestrovaApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool KestrovaApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowException(&error);
    } catch (...) {
        ShowException(nullptr);
    }
    // Reached only after an exception; Qt is told the event was not handled.
    return false;
}

void ShowException(const std::exception* error) {
    const QString message = error != nullptr ? QString::fromUtf8(error->what()) : QString();
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Kestrova"), message,
                    QMessageBox::NoButton, QApplication::activeWindow());
    box.addButton(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box.setWindowModality(Qt::ApplicationModal);
    // Runs its own event loop: a handler that throws meanwhile comes back through notify and opens
    // another box.
    box.exec();
}

void InstallJapaneseTranslation(QTranslator& translator,
                                const std::filesystem::path& programFolder) {
    // The Kestrova folder carries its own copy, so it speaks Japanese without Qt's translations.
    const QString ownCopy = QStringFromPath(programFolder / "translations");
    // The second load runs only if the first fails; if both fail, nothing is installed.
    if (translator.load(QStringLiteral("qtbase_ja"), ownCopy) ||
        translator.load(QStringLiteral("qtbase_ja"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(&translator);
    }
}

}  // namespace kestrova
