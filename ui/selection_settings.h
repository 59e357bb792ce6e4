// The remembered selection: tvr.ini in the program's folder, section Config, one "1" or "0" per
// list item under Category and Area.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "ui/check_list_box.h"

namespace kestrova {

inline constexpr std::string_view kSettingsFileName = "tvr.ini";
inline constexpr std::string_view kSettingsSection = "Config";
inline constexpr std::string_view kCategoryKey = "Category";
inline constexpr std::string_view kAreaKey = "Area";

// "1" for every checked item and "0" for every other, in list order.
std::string ChecksText(const TCheckListBox& list);

// Checks the items whose position in `text` holds "1" and returns how many it checked; other
// characters and positions past the end check nothing, and no check is cleared.
int CheckFromText(TCheckListBox& list, std::string_view text);

// The first checked row, or 0 when none is.
int FirstCheckedRowOrZero(const TCheckListBox& list);

}  // namespace kestrova
