// The window's paths and Qt's texts meet here, always through UTF-8 and the one path helper:
// on Windows a path's narrow form is the ANSI code page, which cannot hold every Japanese name.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <filesystem>
#include <string_view>

#include "common/path_text.h"

namespace kestrova {

inline std::filesystem::path PathFromQString(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return PathFromText(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

inline QString QStringFromPath(const std::filesystem::path& path) {
    return QString::fromUtf8(PathText(path));
}

}  // namespace kestrova
