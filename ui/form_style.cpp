/*
 * Supplies the window's font and its icon, the icon being read from images compiled into the
 * program.
 */
#include "ui/form_style.h"

#include <QStringList>

namespace kestrova::form {

QFont GothicFont(int pixels) {
    QFont font;
    font.setFamilies({QString::fromUtf8("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"),
                      QStringLiteral("Noto Sans CJK JP")});
    // A size in pixels, unlike one in points, does not vary with the screen's DPI, so text keeps
    // fitting the fixed pixel layout.
    font.setPixelSize(pixels);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QIcon ProgramIcon() {
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/kestrova/icons/kestrova-%1.png").arg(size),
                     QSize(size, size));
    return icon;
}

}  // namespace kestrova::form
