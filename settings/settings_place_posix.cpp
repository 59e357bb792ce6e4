// The POSIX half of the settings place: /proc/self/exe, mkstemp, $XDG_CONFIG_HOME,
// $XDG_STATE_HOME and $HOME.
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>

#include "settings/settings_place.h"

namespace kestrova {

namespace {

std::filesystem::path HomeFolder() {
    // An empty or relative HOME is passed over, so the result does not depend on the current
    // directory.
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        return home;
    }
    // Asks for the effective user, whose rights also decide what the process may write.
    if (const passwd* user = ::getpwuid(::geteuid()); user != nullptr && user->pw_dir != nullptr) {
        return user->pw_dir;
    }
    // The last resort; this overload throws if there is no usable temporary folder.
    return std::filesystem::temp_directory_path();
}

std::filesystem::path UserConfigBase() {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    return configHome != nullptr && configHome[0] == '/' ? std::filesystem::path(configHome)
                                                         : HomeFolder() / ".config";
}

std::filesystem::path UserStateBase() {
    const char* stateHome = std::getenv("XDG_STATE_HOME");
    return stateHome != nullptr && stateHome[0] == '/' ? std::filesystem::path(stateHome)
                                                       : HomeFolder() / ".local" / "state";
}

}  // namespace

std::filesystem::path ProgramFolder(const char* argv0) {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    // `error` is tested before absolute() reuses it, so argv0 counts only when the link could not
    // be read. parent_path() then drops the program's own name.
    return (error ? std::filesystem::absolute(argv0, error) : self).parent_path();
}

bool FolderIsWritable(const std::filesystem::path& folder) {
    // mkstemp needs the six X's at the end and overwrites them in place, so `probe` afterwards
    // holds the real name that unlink removes.
    std::string probe = (folder / ".kestrova-probe-XXXXXX").native();
    const int descriptor = ::mkstemp(probe.data());
    // Any failure counts as not writable, a missing folder included.
    if (descriptor < 0) {
        return false;
    }
    ::close(descriptor);
    ::unlink(probe.c_str());
    return true;
}

std::filesystem::path UserSettingsFolder() {
    return UserConfigBase() / "kestrova";
}

std::filesystem::path UserStateFolder() {
    return UserStateBase() / "kestrova";
}

}  // namespace kestrova
