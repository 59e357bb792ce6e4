// The rules that keep a select-all box and its check list in step.
#pragma once

#include <QCheckBox>

#include "ui/check_list.h"

namespace kestrova {

// The box changed: every item takes the box's state, and the list gets the focus.
void ApplyBoxToList(const QCheckBox& box, CheckList& list);

// The user toggled an item: the box is checked exactly when every item is; correcting it emits
// nothing, so the list-wide update does not run in return.
void AlignBoxWithList(QCheckBox& box, const CheckList& list);

}  // namespace kestrova
