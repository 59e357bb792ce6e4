#include "ui/settings_place.h"

#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>

namespace kestrova {

namespace {

constexpr const char* kSettingsFileName = "tvr.ini";

std::filesystem::path HomeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        return home;
    }
    if (const passwd* user = ::getpwuid(::geteuid()); user != nullptr && user->pw_dir != nullptr) {
        return user->pw_dir;
    }
    return std::filesystem::temp_directory_path();
}

bool Exists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

}  // namespace

bool FolderIsWritable(const std::filesystem::path& folder) {
    std::string probe = (folder / ".kestrova-probe-XXXXXX").string();
    const int descriptor = ::mkstemp(probe.data());
    if (descriptor < 0) {
        return false;
    }
    ::close(descriptor);
    ::unlink(probe.c_str());
    return true;
}

std::filesystem::path UserSettingsFolder() {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    const std::filesystem::path base = configHome != nullptr && configHome[0] == '/'
                                           ? std::filesystem::path(configHome)
                                           : HomeFolder() / ".config";
    return base / "kestrova";
}

SettingsPlace FindSettingsPlace(const std::filesystem::path& programFolder) {
    const std::filesystem::path besideProgram = programFolder / kSettingsFileName;
    std::error_code error;
    // A program folder that has gone is left alone: nothing is saved anywhere.
    if (!std::filesystem::is_directory(programFolder, error) || FolderIsWritable(programFolder)) {
        return {besideProgram, {}, true};
    }
    return {UserSettingsFolder() / kSettingsFileName, besideProgram, false};
}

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
