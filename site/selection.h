// The user's selection, read once when a run starts: ticked positions with their item names
// (UTF-8), in list order.
#pragma once

#include <cstddef>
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
    std::vector<SelectedItem> categories;   // of kCategoryItems
    std::vector<SelectedItem> prefectures;  // of kPrefectureItems
};

// The selection for positions in kCategoryItems and kPrefectureItems, with their item names.
Selection MakeSelection(std::span<const std::int32_t> categoryIndexes,
                        std::span<const std::int32_t> prefectureIndexes);

// Whether `categories` ticked categories and `prefectures` ticked prefectures are every one of
// both: a run then makes one search over the whole site instead of one per pair.
bool SelectsEverything(std::size_t categories, std::size_t prefectures);

// How many searches a run over such a selection makes.
std::size_t SearchCount(std::size_t categories, std::size_t prefectures);

}  // namespace kestrova
