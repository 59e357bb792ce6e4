// The Windows half of the settings place: %APPDATA%, with a Japanese user name in it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "common/path_text.h"
#include "settings/settings_place.h"
#include "tests/support/temp_folder.h"

namespace kestrova::test {
namespace {

namespace fs = std::filesystem;

// %APPDATA% set for one scope, restored when it ends.
class ScopedAppData {
  public:
    // The old value is copied before the change, because the pointer from _wgetenv may no longer
    // hold once the environment is altered.
    explicit ScopedAppData(const std::wstring& value) {
        if (const wchar_t* old = ::_wgetenv(L"APPDATA"))
            old_ = old;
        ::_wputenv_s(L"APPDATA", value.c_str());
    }
    // An empty value removes the variable in the Windows runtime, so one that was unset before is
    // unset again.
    ~ScopedAppData() { ::_wputenv_s(L"APPDATA", old_.value_or(L"").c_str()); }
    ScopedAppData(const ScopedAppData&) = delete;
    ScopedAppData& operator=(const ScopedAppData&) = delete;

  private:
    std::optional<std::wstring> old_;
};

TEST(UserSettingsFolderTest, IsUnderAppDataElseUnderTheTempFolder) {
    TempFolder folder;
    // The test does not create this folder; only the path is compared.
    const fs::path appData = folder.Path() / PathFromText("田中") / "AppData";
    {
        const ScopedAppData set(appData.wstring());
        EXPECT_EQ(UserSettingsFolder(), appData / "kestrova");
    }
    // Setting the empty text removes APPDATA, which leads to the temp folder.
    const ScopedAppData empty(L"");
    EXPECT_EQ(UserSettingsFolder(), fs::temp_directory_path() / "kestrova");
}

TEST(SettingsPlaceTest, AJapaneseProgramFolderKeepsTheFileBesideTheProgram) {
    TempFolder folder;
    const fs::path program = folder.Path() / PathFromText("ケストロバ");
    // A missing program folder would keep the file beside the program too, so the folder must
    // exist for the result to come from the write probe.
    fs::create_directory(program);
    EXPECT_TRUE(FolderIsWritable(program));
    EXPECT_EQ(FindSettingsPlace(program).file, program / "tvr.ini");
}

}  // namespace
}  // namespace kestrova::test
