// Where the save dialog opens: the folder of the file chosen last while it is still there, else
// the user's documents folder (ドキュメント), else the home folder. Never the program's own
// folder, unless the user chose a file there.
#pragma once

#include <QString>

namespace kestrova {

// `lastFolder` as remembered (either separators; empty: none yet). The answer has '/'.
QString SaveDialogFolder(const QString& lastFolder);

// The folder to remember for the chosen file, with the platform's separators.
QString FolderToRemember(const QString& chosenPath);

}  // namespace kestrova
