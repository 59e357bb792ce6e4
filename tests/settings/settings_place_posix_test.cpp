// The POSIX half of the settings place: $XDG_CONFIG_HOME, and a program folder the user cannot
// write.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "settings/selection_settings.h"
#include "settings/settings_place.h"
#include "tests/support/file_rights.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace kestrova::test {
namespace {

namespace fs = std::filesystem;

// Settings in the configuration folder; journals in the state folder, never beside the user's
// files. Each from its XDG variable when that is absolute, else under the home folder.
TEST(UserSettingsFolderTest, IsTheAbsoluteXdgFolderElseTheOneUnderHome) {
    struct Case {
        const char* variable;
        const char* value;
        fs::path (*folder)();
        const char* expected;
    } cases[] = {
        {"XDG_CONFIG_HOME", "/srv/config", UserSettingsFolder, "/srv/config/kestrova"},
        {"XDG_CONFIG_HOME", "relative/config", UserSettingsFolder, "/home/user/.config/kestrova"},
        {"XDG_CONFIG_HOME", "", UserSettingsFolder, "/home/user/.config/kestrova"},
        {"XDG_STATE_HOME", "/srv/state", UserStateFolder, "/srv/state/kestrova"},
        {"XDG_STATE_HOME", "relative/state", UserStateFolder, "/home/user/.local/state/kestrova"},
        {"XDG_STATE_HOME", "", UserStateFolder, "/home/user/.local/state/kestrova"},
    };
    const ScopedEnv home("HOME", "/home/user");
    for (const Case& c : cases) {
        const ScopedEnv variable(c.variable, c.value);
        EXPECT_EQ(c.folder(), fs::path(c.expected)) << c.variable << "=" << c.value;
    }
}

// An install the user cannot write: tvr.ini goes to the user's folder, and its first save starts
// from the copy beside the program, which stays as it is.
TEST(UserSettingsFolderTest, AProgramFolderTheUserCannotWriteSendsTheFileThere) {
    TempFolder program;
    TempFolder config;
    const std::string shipped = "; shipped\r\n[Config]\r\nHost=directory.example.jp\r\n";
    WriteFileBytes(program / "tvr.ini", shipped);
    const ScopedEnv configHome("XDG_CONFIG_HOME", config.Path().string());
    ::chmod(program.Path().c_str(), 0555);
    SettingsPlace place;
    {
        const WithoutFileOverride asAnOrdinaryUser;
        place = FindSettingsPlace(program.Path());
    }
    ::chmod(program.Path().c_str(), 0755);
    if (place.inProgramFolder) {
        GTEST_SKIP() << "this user can write a folder without write permission";
    }
    const fs::path userFile = config / "kestrova" / "tvr.ini";
    EXPECT_EQ(place.file, userFile);
    EXPECT_EQ(place.startFile, program / "tvr.ini");

    SaveChecks(place, {"101", "01"});
    EXPECT_EQ(ReadFileBytes(userFile), shipped + "Category=101\r\nArea=01\r\n");
    EXPECT_EQ(ReadFileBytes(program / "tvr.ini"), shipped);
}

}  // namespace
}  // namespace kestrova::test
