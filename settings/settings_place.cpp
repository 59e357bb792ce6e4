/*
 * Chooses which settings file is saved and which is read, by testing the folders and files on
 * disk.
 */
#include "settings/settings_place.h"

#include <system_error>

namespace kestrova {

namespace {

constexpr const char* kSettingsFileName = "tvr.ini";

bool Exists(const std::filesystem::path& path) {
    std::error_code error;
    // With an error code this returns false instead of throwing, so a path that cannot be examined
    // counts as absent.
    return std::filesystem::exists(path, error);
}

}  // namespace

SettingsPlace FindSettingsPlace(const std::filesystem::path& programFolder) {
    const std::filesystem::path besideProgram = programFolder / kSettingsFileName;
    std::error_code error;
    // A program folder that has gone is left alone: nothing is saved anywhere.
    if (!std::filesystem::is_directory(programFolder, error) || FolderIsWritable(programFolder)) {
        // No start file is needed, as the saved file is itself the program folder's copy.
        return {besideProgram, {}, true};
    }
    return {UserSettingsFolder() / kSettingsFileName, besideProgram, false};
}

// The saved file wins over the start file once it exists.
std::optional<std::filesystem::path> SettingsToRead(const SettingsPlace& place) {
    if (Exists(place.file)) {
        return place.file;
    }
    if (!place.startFile.empty() && Exists(place.startFile)) {
        return place.startFile;
    }
    return std::nullopt;
}

}  // namespace kestrova
