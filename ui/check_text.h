// A check list's ticks as the text tvr.ini keeps (settings/selection_settings.h): one "1" or
// "0" per item, in list order.
#pragma once

#include <string>

#include "ui/check_list.h"

namespace kestrova {

// "1" for every checked item and "0" for every other, in list order.
std::string ChecksText(const CheckList& list);

// Checks the items whose position in `text` holds "1" and returns how many it checked; other
// characters and positions past the end check nothing, and no check is cleared.
int CheckFromText(CheckList& list, const std::string& text);

// The first checked row, or 0 when none is.
int FirstCheckedRowOrZero(const CheckList& list);

}  // namespace kestrova
