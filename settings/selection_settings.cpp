#include "settings/selection_settings.h"

#include <filesystem>
#include <string_view>
#include <system_error>

namespace kestrova {

namespace {

// The keys keep their names: users' files rely on them.
constexpr std::string_view kCategoryKey = "Category";
constexpr std::string_view kPrefectureKey = "Area";
constexpr std::string_view kFormatKey = "Format";
constexpr std::string_view kLastFolderKey = "LastFolder";

// A line break or a zero byte would end the profile line; such a folder is not remembered.
bool FitsOnOneLine(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

}  // namespace

SavedChecks ReadSavedChecks(const ProfileFile& file) {
    return {file.ReadString(kSettingsSection, kCategoryKey, ""),
            file.ReadString(kSettingsSection, kPrefectureKey, ""),
            file.ReadString(kSettingsSection, kFormatKey, ""),
            file.ReadString(kSettingsSection, kLastFolderKey, "")};
}

void SaveChecks(const SettingsPlace& place, const SavedChecks& checks) {
    std::error_code error;
    const std::filesystem::path folder = place.file.parent_path();
    if (place.inProgramFolder && !std::filesystem::is_directory(folder, error)) {
        return;
    }
    if (!place.inProgramFolder) {
        std::filesystem::create_directories(folder, error);  // a failure shows in Save()
    }
    // The first save in the user's folder starts from the program folder's copy.
    ProfileFile file(SettingsToRead(place).value_or(place.file));
    if (file.Problem() != ProfileProblem::None) {
        return;  // a file that could not be read is kept as it is (told at start)
    }
    file.SetPath(place.file);
    file.WriteString(kSettingsSection, kCategoryKey, checks.categories);
    file.WriteString(kSettingsSection, kPrefectureKey, checks.prefectures);
    if (!checks.format.empty())
        file.WriteString(kSettingsSection, kFormatKey, checks.format);
    if (!checks.lastFolder.empty() && FitsOnOneLine(checks.lastFolder))
        file.WriteString(kSettingsSection, kLastFolderKey, checks.lastFolder);
    file.Save();
}

}  // namespace kestrova
