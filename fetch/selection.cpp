/*
 * Pairs the ticked positions of the two lists with their item names, keeping the order and any
 * repeats of the positions passed in.
 */
#include "fetch/selection.h"

#include "fetch/item_lists.h"

namespace kestrova {
namespace {

// A position outside the list, a negative one included, makes at() throw std::out_of_range.
template <std::size_t N>
std::vector<SelectedItem> Items(std::span<const std::int32_t> indexes,
                                const std::array<std::string_view, N>& names) {
    std::vector<SelectedItem> items;
    items.reserve(indexes.size());
    for (const std::int32_t index : indexes)
        items.push_back({index, std::string(names.at(static_cast<std::size_t>(index)))});
    return items;
}

}  // namespace

Selection MakeSelection(std::span<const std::int32_t> categoryIndexes,
                        std::span<const std::int32_t> areaIndexes) {
    return {Items(categoryIndexes, kCategoryItems), Items(areaIndexes, kAreaItems)};
}

}  // namespace kestrova
