// The user's selection, read once when a run starts: ticked positions with their item texts
// (CP932), in list order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kestrova {

struct SelectedItem {
    std::int32_t index = 0;  // position in its list
    std::string textCp932;
};

struct Selection {
    std::vector<SelectedItem> categories;  // of kCategoryItems
    std::vector<SelectedItem> areas;       // of kAreaItems
};

}  // namespace kestrova
