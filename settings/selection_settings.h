// The remembered selection: tvr.ini (see settings_place.h), section Config, one "1" or "0" per
// list item under Category and Area; the kind of file chosen last under Format ("xlsx" or
// "csv"), written only once the user has chosen the workbook, so CSV users' files keep their
// lines; and the folder of the file chosen last under LastFolder, where the save dialog opens.
#pragma once

#include <string>

#include "settings/profile_file.h"
#include "settings/settings_place.h"

namespace kestrova {

// The check texts, empty for a missing key.
struct SavedChecks {
    std::string categories;
    std::string prefectures;
    std::string format{};  // empty: no Format line, and none is written
    // The folder (UTF-8, the platform's separators) of the file chosen last; empty: no line.
    std::string lastFolder{};
};

SavedChecks ReadSavedChecks(const ProfileFile& file);

// Writes Category, then Area, then Format and LastFolder when they are not empty (a folder whose
// name no profile line can hold is left out), keeping every other line of the
// file it started from. Does nothing when the program's folder is gone or the file to start from
// cannot be understood; creates the user's settings folder when the file lives there; throws
// ProfileWriteError when the file cannot be written.
void SaveChecks(const SettingsPlace& place, const SavedChecks& checks);

}  // namespace kestrova
