// Opens a file in the program the desktop associates with it, and tells when the desktop could
// not: at once when no opener can be started, or later when the opener reports that it found no
// program for the file (xdg-open does so only by its exit status).
#pragma once

#include <QObject>
#include <QString>
#include <functional>

namespace kestrova {

// `failed` runs on the UI thread, at most once, while `context` lives.
void OpenInDesktop(const QString& path, QObject* context, std::function<void()> failed);

}  // namespace kestrova
