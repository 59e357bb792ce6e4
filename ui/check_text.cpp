/*
 * Turns a list's checks into a string of digits and back, matching character and row by position.
 */
#include "ui/check_text.h"

#include <cstddef>
#include <vector>

namespace kestrova {

std::string ChecksText(const CheckList& list) {
    std::string text;
    for (int row = 0; row < list.count(); ++row) {
        text += list.IsChecked(row) ? '1' : '0';
    }
    return text;
}

int CheckFromText(CheckList& list, const std::string& text) {
    int checkedCount = 0;
    for (int row = 0; row < list.count(); ++row) {
        // The length test comes first, so a short text is never read past its end: "01" on three
        // rows checks row 1 and returns 1.
        if (static_cast<std::size_t>(row) < text.size() &&
            text[static_cast<std::size_t>(row)] == '1') {
            list.SetChecked(row, true);
            ++checkedCount;
        }
    }
    return checkedCount;
}

int FirstCheckedRowOrZero(const CheckList& list) {
    const std::vector<int> rows = list.CheckedRows();
    return rows.empty() ? 0 : rows.front();
}

}  // namespace kestrova
