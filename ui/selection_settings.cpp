#include "ui/selection_settings.h"

namespace kestrova {

std::string ChecksText(const TCheckListBox& list) {
    std::string text;
    for (int row = 0; row < list.Count(); ++row) {
        text += list.Checked(row) ? '1' : '0';
    }
    return text;
}

int CheckFromText(TCheckListBox& list, std::string_view text) {
    int checkedCount = 0;
    for (int row = 0; row < list.Count(); ++row) {
        if (static_cast<std::size_t>(row) < text.size() &&
            text[static_cast<std::size_t>(row)] == '1') {
            list.SetChecked(row, true);
            ++checkedCount;
        }
    }
    return checkedCount;
}

int FirstCheckedRowOrZero(const TCheckListBox& list) {
    for (int row = 0; row < list.Count(); ++row) {
        if (list.Checked(row)) {
            return row;
        }
    }
    return 0;
}

}  // namespace kestrova
