// Where tvr.ini lives. The program's folder is its first home, as long as it can be written (a
// portable folder); an install the user cannot write (/opt, /usr) keeps it in the user's
// configuration folder instead, starting from the program folder's copy when there is one.
// The platform halves (settings_place_posix.cpp, settings_place_win.cpp) find the folders.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace kestrova {

// tvr.ini keeps its name and its section: users' folders rely on them.
inline constexpr std::string_view kSettingsSection = "Config";

struct SettingsPlace {
    std::filesystem::path file;       // the tvr.ini that is saved
    std::filesystem::path startFile;  // read while `file` does not exist yet; empty for none
    bool inProgramFolder = true;
};

// The folder of the running program, as the system names it (links resolved); `argv0` stands
// in only where the system cannot tell.
std::filesystem::path ProgramFolder(const char* argv0);

// Whether a new file can be created in `folder` (tried, not guessed from the mode bits).
bool FolderIsWritable(const std::filesystem::path& folder);

// $XDG_CONFIG_HOME/kestrova, or ~/.config/kestrova when that is unset or not absolute
// (%APPDATA%\kestrova on Windows).
std::filesystem::path UserSettingsFolder();

// Where runs keep their journals: $XDG_STATE_HOME/kestrova, or ~/.local/state/kestrova when that
// is unset or not absolute (%LOCALAPPDATA%\kestrova on Windows). Never beside the user's files.
std::filesystem::path UserStateFolder();

SettingsPlace FindSettingsPlace(const std::filesystem::path& programFolder);

// The file whose values the window starts from, or nothing when there is none.
std::optional<std::filesystem::path> SettingsToRead(const SettingsPlace& place);

}  // namespace kestrova
