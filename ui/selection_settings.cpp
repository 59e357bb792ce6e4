/*
 * Remembers the ticked items as strings of "1" and "0" in an ini file. Load() and Save() both ask
 * SettingsToRead() which file to start from, and that may differ from the one Save() writes.
 * ChecksText() and CheckFromText() match characters to rows by position alone, so reordering the
 * list items changes what a saved string means.
 */
#include "ui/selection_settings.h"

#include <string_view>
#include <system_error>
#include <utility>

#include "ui/profile_file.h"

namespace kestrova {

namespace {

// The keys keep their names: users' files rely on them.
constexpr std::string_view kCategoryKey = "Category";
constexpr std::string_view kAreaKey = "Area";

}  // namespace

SelectionSettings::SelectionSettings(SettingsPlace place) : place_(std::move(place)) {}

std::optional<SavedChecks> SelectionSettings::Load() const {
    const std::optional<std::filesystem::path> path = SettingsToRead(place_);
    if (!path) {
        return std::nullopt;
    }
    const ProfileFile file(*path);
    return SavedChecks{file.ReadString(kSettingsSection, kCategoryKey, ""),
                       file.ReadString(kSettingsSection, kAreaKey, "")};
}

void SelectionSettings::Save(const SavedChecks& checks) const {
    std::error_code error;
    const std::filesystem::path folder = place_.file.parent_path();
    if (place_.inProgramFolder && !std::filesystem::is_directory(folder, error)) {
        return;
    }
    if (!place_.inProgramFolder) {
        std::filesystem::create_directories(folder, error);  // a failure shows in Save()
    }
    // The first save in the user's folder starts from the program folder's copy.
    ProfileFile file(SettingsToRead(place_).value_or(place_.file));
    // The content may have come from the start file, so the path is set to the place's own file
    // before anything is saved.
    file.SetPath(place_.file);
    file.WriteString(kSettingsSection, kCategoryKey, checks.categories);
    file.WriteString(kSettingsSection, kAreaKey, checks.areas);
    file.Save();
}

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
        // The length test comes first so that the text is not indexed past its end: "101" on a
        // list of five ticks rows 0 and 2 and skips rows 3 and 4.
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
