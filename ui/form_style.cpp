#include "ui/form_style.h"

#include <QStringList>

namespace kestrova::form {

QFont GothicFont(int pixels) {
    QFont font;
    font.setFamilies({QString::fromUtf8("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"),
                      QStringLiteral("Noto Sans CJK JP")});
    font.setPixelSize(pixels);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QIcon ProgramIcon() {
    return QIcon(QStringLiteral(":/kestrova/kestrova.svg"));
}

}  // namespace kestrova::form
