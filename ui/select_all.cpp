#include "ui/select_all.h"

namespace kestrova {

namespace {

bool HasUncheckedItem(const TCheckListBox& list) {
    for (int row = 0; row < list.Count(); ++row) {
        if (!list.Checked(row)) {
            return true;
        }
    }
    return false;
}

}  // namespace

void ApplyBoxToList(const TCheckBox& box, TCheckListBox& list) {
    for (int row = 0; row < list.Count(); ++row) {
        list.SetChecked(row, box.isChecked());
    }
    if (list.Count() > 0) {
        list.setFocus();
    }
}

void AlignBoxWithList(TCheckBox& box, const TCheckListBox& list) {
    const bool allChecked = !HasUncheckedItem(list);
    if (box.isChecked() == allChecked) {
        return;
    }
    const std::function<void()> handler = box.OnClick;
    box.OnClick = nullptr;
    box.setChecked(allChecked);
    box.OnClick = handler;
}

}  // namespace kestrova
