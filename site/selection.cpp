#include "site/selection.h"

#include "site/item_lists.h"

namespace kestrova {
namespace {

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
                        std::span<const std::int32_t> prefectureIndexes) {
    return {Items(categoryIndexes, kCategoryItems), Items(prefectureIndexes, kPrefectureItems)};
}

bool SelectsEverything(std::size_t categories, std::size_t prefectures) {
    return categories == kCategoryItems.size() && prefectures == kPrefectureItems.size();
}

std::size_t SearchCount(std::size_t categories, std::size_t prefectures) {
    return SelectsEverything(categories, prefectures) ? 1 : categories * prefectures;
}

}  // namespace kestrova
