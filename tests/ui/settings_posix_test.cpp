// A tvr.ini that cannot be opened, as Linux refuses it (no read permission); Wine lets every
// read through whatever a file's permissions say.
#include <QDir>
#include <filesystem>
#include <string>

#include "not_readable_text.h"
#include "tests/support/file_rights.h"
#include "tests/support/scoped_env.h"
#include "ui/path_qstring.h"
#include "ui/save_folder.h"
#include "window_fixture.h"

namespace kestrova::test {
namespace {

using SettingsTest = WindowTest;

TEST_F(SettingsTest, AFileThatCannotBeOpenedIsToldAndLeftAsItWas) {
    const std::string bytes = "[Config]\r\nArea=1\r\n";
    WriteSettings(bytes);
    std::filesystem::permissions(SettingsFile(), std::filesystem::perms::owner_write);
    {
        const WithoutFileOverride asAnOrdinaryUser;
        MainWindow& window = ShownWindow();
        EXPECT_EQ(Checks(Prefectures()), std::string(47, '0'));
        ASSERT_EQ(dialogs_.messages.size(), 1u);
        std::string expected = NotReadable("ファイルを開けません");
        expected.replace(expected.find("FILE"), 4, PathText(SettingsFile()));
        EXPECT_EQ(dialogs_.messages[0].text.toStdString(), expected);
        EXPECT_TRUE(window.close());
        EXPECT_EQ(dialogs_.messages.size(), 1u);
    }
    std::filesystem::permissions(SettingsFile(), std::filesystem::perms::owner_all);
    EXPECT_EQ(ReadSettings(), bytes);
}

// The save dialog's first folder is the desktop's own documents folder (xdg-user-dirs), whatever
// its name; without one, the home folder.
TEST(SaveFolderTest, TheFirstFolderIsTheDesktopsDocumentsFolder) {
    const TempFolder config;
    const std::filesystem::path documents = config / "ドキュメント";
    std::filesystem::create_directory(documents);
    WriteFileBytes(config / "user-dirs.dirs",
                   "XDG_DOCUMENTS_DIR=\"" + PathText(documents) + "\"\n");
    const ScopedEnv configHome("XDG_CONFIG_HOME", PathText(config.Path()));
    EXPECT_EQ(SaveDialogFolder({}), QStringFromPath(documents));
    EXPECT_EQ(SaveDialogFolder(QStringLiteral("/no/such/folder")), QStringFromPath(documents));
    std::filesystem::remove(documents);
    EXPECT_EQ(SaveDialogFolder({}), QDir::homePath());
}

}  // namespace
}  // namespace kestrova::test
