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

TEST(UserSettingsFolderTest, IsTheAbsoluteConfigHomeElseTheHomeFoldersConfig) {
    struct Case {
        const char* configHome;
        const char* expected;
    } cases[] = {
        {"/srv/config", "/srv/config/kestrova"},
        {"relative/config", "/home/user/.config/kestrova"},
        {"", "/home/user/.config/kestrova"},
    };
    const ScopedEnv home("HOME", "/home/user");
    for (const Case& c : cases) {
        const ScopedEnv configHome("XDG_CONFIG_HOME", c.configHome);
        EXPECT_EQ(UserSettingsFolder(), fs::path(c.expected)) << c.configHome;
    }
}

// Journals never go beside the user's files, nor into the roaming configuration.
TEST(UserStateFolderTest, IsTheAbsoluteStateHomeElseTheHomeFoldersLocalState) {
    const struct {
        const char* stateHome;
        const char* expected;
    } cases[] = {
        {"/srv/state", "/srv/state/kestrova"},
        {"relative/state", "/home/user/.local/state/kestrova"},
        {"", "/home/user/.local/state/kestrova"},
    };
    const ScopedEnv home("HOME", "/home/user");
    for (const auto& c : cases) {
        const ScopedEnv stateHome("XDG_STATE_HOME", c.stateHome);
        EXPECT_EQ(UserStateFolder(), fs::path(c.expected)) << c.stateHome;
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
