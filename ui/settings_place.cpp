/*
 * Decides where the settings file lives. FindSettingsPlace() picks the program's folder if a probe
 * file can be created there, otherwise a per-user folder with the program folder's file as a
 * fallback to read. SettingsToRead() checks the disk on each call, the place's own file first.
 */
#include "ui/settings_place.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <string>
#include <system_error>

namespace kestrova {

namespace {

constexpr const char* kSettingsFileName = "tvr.ini";

#ifdef _WIN32

// Windows keeps a user's settings under %APPDATA%.
std::filesystem::path UserConfigBase() {
    if (const wchar_t* appData = ::_wgetenv(L"APPDATA"); appData != nullptr && *appData != L'\0') {
        return appData;
    }
    return std::filesystem::temp_directory_path();
}

#else

std::filesystem::path HomeFolder() {
    // Only an absolute HOME counts, since a relative one would make the settings path depend on
    // the current directory. The user database comes next and the temporary folder last.
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        return home;
    }
    if (const passwd* user = ::getpwuid(::geteuid()); user != nullptr && user->pw_dir != nullptr) {
        return user->pw_dir;
    }
    return std::filesystem::temp_directory_path();
}

std::filesystem::path UserConfigBase() {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    return configHome != nullptr && configHome[0] == '/' ? std::filesystem::path(configHome)
                                                         : HomeFolder() / ".config";
}

#endif

// The error code overload makes a path that cannot be examined count as absent instead of
// throwing.
bool Exists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

}  // namespace

bool FolderIsWritable(const std::filesystem::path& folder) {
#ifdef _WIN32
    // A new file that goes again when its handle closes.
    const std::filesystem::path probe =
        folder / (L".kestrova-probe-" + std::to_wstring(::GetCurrentProcessId()));
    // CREATE_NEW fails if the name is taken, so the probe cannot overwrite a file, and the process
    // id in the name keeps running copies apart.
    const HANDLE file =
        ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    ::CloseHandle(file);
    return true;
#else
    // mkstemp() writes the unique name over the X's, so it needs a modifiable string, and unlink()
    // below uses the resulting name.
    std::string probe = (folder / ".kestrova-probe-XXXXXX").string();
    const int descriptor = ::mkstemp(probe.data());
    if (descriptor < 0) {
        return false;
    }
    ::close(descriptor);
    ::unlink(probe.c_str());
    return true;
#endif
}

std::filesystem::path UserSettingsFolder() {
    return UserConfigBase() / "kestrova";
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
    // startFile is empty when the settings live beside the program.
    if (!place.startFile.empty() && Exists(place.startFile)) {
        return place.startFile;
    }
    return std::nullopt;
}

}  // namespace kestrova
