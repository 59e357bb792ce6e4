#include "ui/job_start.h"

#include <QFile>
#include <QFileInfo>

#include <fstream>
#include <system_error>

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

bool CanCreateTempFile(const std::filesystem::path& tempFile) {
    std::error_code error;
    const bool existed = std::filesystem::exists(tempFile, error);
    if (!std::ofstream(tempFile, std::ios::binary | std::ios::app)) {
        return false;
    }
    if (!existed) {
        std::filesystem::remove(tempFile, error);
    }
    return true;
}

bool RemoveExistingOutput(const QString& path) {
    const QFileInfo existing(path);
    if (!existing.exists() && !existing.isSymLink()) {
        return true;
    }
    return QFile::remove(path);
}

}  // namespace kestrova
