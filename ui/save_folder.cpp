#include "ui/save_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kestrova {

QString SaveDialogFolder(const QString& lastFolder) {
    if (!lastFolder.isEmpty()) {
        const QFileInfo last(QDir::fromNativeSeparators(lastFolder));
        if (last.isAbsolute() && last.isDir()) {
            return QDir::cleanPath(last.absoluteFilePath());
        }
    }
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) {
        return QDir::cleanPath(documents);
    }
    return QDir::homePath();
}

QString FolderToRemember(const QString& chosenPath) {
    return QDir::toNativeSeparators(QFileInfo(chosenPath).absolutePath());
}

}  // namespace kestrova
