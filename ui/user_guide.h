// Where the user guide for F1 is: doc/guide.<language>.html beside the program, the same place
// in every install (the .deb's /opt/kestrova, the portable folder, the Windows folder) and in a
// build tree, whose app/doc holds the build's own pages.
#pragma once

#include <QLocale>
#include <QString>
#include <filesystem>

namespace kestrova {

// The Japanese guide, or the English one when the user reads the desktop in English.
QString UserGuidePath(const std::filesystem::path& programFolder, const QLocale& locale);

}  // namespace kestrova
