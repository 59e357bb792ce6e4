// The user's selection, read once when a run starts: ticked positions with their item names
// (UTF-8), in list order.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kestrova {

struct SelectedItem {
    std::int32_t index = 0;  // position in its list
    std::string name;        // the item's text, as the list shows it
};

struct Selection {
    std::vector<SelectedItem> categories;  // of kCategoryItems
    std::vector<SelectedItem> areas;       // of kAreaItems
};

// The selection for positions in kCategoryItems and kAreaItems, with their item names.
Selection MakeSelection(std::span<const std::int32_t> categoryIndexes,
                        std::span<const std::int32_t> areaIndexes);

}  // namespace kestrova
