#include "ui/user_guide.h"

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

}  // namespace kestrova
