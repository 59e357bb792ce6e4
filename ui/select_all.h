// The rules that keep a select-all box and its check list in step.
#pragma once

#include "ui/check_box.h"
#include "ui/check_list_box.h"

namespace kestrova {

// The box changed: every item takes the box's state, and the list gets the focus.
void ApplyBoxToList(const TCheckBox& box, TCheckListBox& list);

// The user toggled an item: the box is checked exactly when every item is, and correcting it
// does not run the box's own handler.
void AlignBoxWithList(TCheckBox& box, const TCheckListBox& list);

}  // namespace kestrova
