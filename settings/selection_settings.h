// The remembered selection: tvr.ini (see settings_place.h), section Config, one "1" or "0" per
// list item under Category and Area.
#pragma once

#include <string>

#include "settings/profile_file.h"
#include "settings/settings_place.h"

namespace kestrova {

// The check texts, empty for a missing key.
struct SavedChecks {
    std::string categories;
    std::string prefectures;
};

SavedChecks ReadSavedChecks(const ProfileFile& file);

// Writes Category, then Area, keeping every other line of the file it started from. Does nothing
// when the program's folder is gone or the file to start from cannot be understood; creates the
// user's settings folder when the file lives there; throws ProfileWriteError when the file cannot
// be written.
void SaveChecks(const SettingsPlace& place, const SavedChecks& checks);

}  // namespace kestrova
