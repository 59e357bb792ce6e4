#include <QDesktopServices>
#include <QTimer>
#include <QUrl>

#include "ui/document_opener.h"

namespace kestrova {

// The shell answers at once whether a program is associated with the file.
void OpenInDesktop(const QString& path, QObject* context, std::function<void()> failed) {
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
        QTimer::singleShot(0, context, std::move(failed));
    }
}

}  // namespace kestrova
