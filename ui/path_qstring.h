// The one crossing between the window's texts (QString) and the engine's paths. Windows keeps a
// file name in UTF-16, as QString does: the units pass unchanged, never through the ANSI code
// page or a UTF-8 round trip (which would lose an unpaired surrogate that a name may hold).
// Linux keeps a name's bytes, read and written as UTF-8.
#pragma once

#include <QString>
#include <filesystem>

namespace kestrova {

std::filesystem::path PathFromQString(const QString& text);

QString QStringFromPath(const std::filesystem::path& path);

}  // namespace kestrova
