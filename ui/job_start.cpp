#include "ui/job_start.h"

#include <QFile>
#include <QFileInfo>

#include "common/cp932.h"

namespace kestrova {

namespace {

std::vector<SelectedItem> CheckedItems(const TCheckListBox& list) {
    std::vector<SelectedItem> items;
    for (int row = 0; row < list.Count(); ++row) {
        if (list.Checked(row)) {
            items.push_back({row, Utf8ToCp932(list.ItemText(row).toStdString())});
        }
    }
    return items;
}

}  // namespace

Selection ReadSelection(const TCheckListBox& categories, const TCheckListBox& areas) {
    return {CheckedItems(categories), CheckedItems(areas)};
}

bool AnyChecked(const TCheckListBox& list) {
    for (int row = 0; row < list.Count(); ++row) {
        if (list.Checked(row)) {
            return true;
        }
    }
    return false;
}

QString WithCsvExtension(const QString& path) {
    const QString fileName = QFileInfo(path).fileName();
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : fileName.mid(dot);
    if (extension.compare(QStringLiteral(".csv"), Qt::CaseInsensitive) == 0) {
        return path;
    }
    return path + QStringLiteral(".csv");
}

bool RemoveExistingOutput(const QString& path) {
    const QFileInfo existing(path);
    if (!existing.exists() && !existing.isSymLink()) {
        return true;
    }
    return QFile::remove(path);
}

}  // namespace kestrova
