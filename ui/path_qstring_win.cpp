// Windows: a path and a QString both hold UTF-16 code units; they are copied as they are.
#include <string>

#include "ui/path_qstring.h"

namespace kestrova {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "a Windows path holds UTF-16 units");

std::filesystem::path PathFromQString(const QString& text) {
    return std::filesystem::path(text.toStdWString());
}

QString QStringFromPath(const std::filesystem::path& path) {
    return QString::fromStdWString(path.native());
}

}  // namespace kestrova
