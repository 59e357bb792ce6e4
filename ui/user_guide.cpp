#include "ui/user_guide.h"

#include <QDir>

#include "ui/path_qstring.h"

namespace kestrova {

QString UserGuidePath(const std::filesystem::path& programFolder, const QLocale& locale) {
    const char* page = locale.language() == QLocale::English ? "guide.en.html" : "guide.ja.html";
    return QStringFromPath(programFolder / "doc" / page);
}

QString GuideMissingMessage(const QString& guidePath) {
    return QString::fromUtf8(
               "利用ガイドが見つかりません。\n%1\n"
               "Kestrova をインストールし直してください（ガイドはプログラムと同じフォルダーの "
               "doc フォルダーにあります）。")
        .arg(QDir::toNativeSeparators(guidePath));
}

QString GuideNotOpenedMessage(const QString& guidePath) {
    return QString::fromUtf8(
               "利用ガイドを開くことができませんでした。\n"
               "HTMLファイルを開くアプリケーション（ブラウザー）が見つかりません。\n%1")
        .arg(QDir::toNativeSeparators(guidePath));
}

}  // namespace kestrova
