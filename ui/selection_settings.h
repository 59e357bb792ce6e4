// The remembered selection: tvr.ini (see settings_place.h), section Config, one "1" or "0" per
// list item under Category and Area.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "ui/check_list.h"
#include "ui/settings_place.h"

namespace kestrova {

// The check texts read from the file, empty for a missing key.
struct SavedChecks {
    std::string categories;
    std::string areas;
};

class SelectionSettings {
  public:
    explicit SelectionSettings(SettingsPlace place);

    // Nothing when there is no settings file.
    std::optional<SavedChecks> Load() const;
    // Writes Category, then Area, keeping every other line of the file it started from. Does
    // nothing when the program's folder is gone; creates the user's settings folder when the
    // file lives there; throws ProfileWriteError when the file cannot be written.
    void Save(const SavedChecks& checks) const;

  private:
    SettingsPlace place_;
};

// "1" for every checked item and "0" for every other, in list order.
std::string ChecksText(const CheckList& list);

// Checks the items whose position in `text` holds "1" and returns how many it checked; other
// characters and positions past the end check nothing, and no check is cleared.
int CheckFromText(CheckList& list, const std::string& text);

// The first checked row, or 0 when none is.
int FirstCheckedRowOrZero(const CheckList& list);

}  // namespace kestrova
