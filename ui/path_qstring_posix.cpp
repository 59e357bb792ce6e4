// Linux: a path is bytes; the window reads and writes them as UTF-8 (the engine's PathText).
#include <QByteArray>
#include <cstddef>
#include <string_view>

#include "common/path_text.h"
#include "ui/path_qstring.h"

namespace kestrova {

std::filesystem::path PathFromQString(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return PathFromText(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

QString QStringFromPath(const std::filesystem::path& path) {
    return QString::fromUtf8(PathText(path));
}

}  // namespace kestrova
