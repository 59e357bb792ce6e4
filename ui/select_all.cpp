/*
 * Copies a box's state to its list, and the list's all-checked state back to the box.
 */
#include "ui/select_all.h"

#include <QSignalBlocker>

namespace kestrova {

void ApplyBoxToList(const QCheckBox& box, CheckList& list) {
    for (int row = 0; row < list.count(); ++row) {
        list.SetChecked(row, box.isChecked());
    }
    if (list.count() > 0) {
        list.setFocus();
    }
}

void AlignBoxWithList(QCheckBox& box, const CheckList& list) {
    const bool allChecked = list.AllChecked();
    if (box.isChecked() != allChecked) {
        // Without the blocker, unticking one item would uncheck the box and, through it, the whole
        // list.
        const QSignalBlocker quiet(box);
        box.setChecked(allChecked);
    }
}

}  // namespace kestrova
