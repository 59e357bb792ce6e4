#include "ui/user_guide.h"

#include <QDir>
#include <QStringList>

#include "ui/path_qstring.h"

namespace kestrova {

namespace {

// The language the user reads menus in (LANGUAGE, LC_MESSAGES), which may differ from the one
// numbers and dates are written in.
bool ReadsEnglish(const QLocale& locale) {
    const QStringList languages = locale.uiLanguages();
    return !languages.isEmpty() && QLocale(languages.constFirst()).language() == QLocale::English;
}

}  // namespace

QString UserGuidePath(const std::filesystem::path& programFolder, const QLocale& locale) {
    const char* page = ReadsEnglish(locale) ? "guide.en.html" : "guide.ja.html";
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
