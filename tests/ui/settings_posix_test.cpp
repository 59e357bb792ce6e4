// A tvr.ini that cannot be opened, as Linux refuses it (no read permission); Wine lets every
// read through whatever a file's permissions say.
#include <filesystem>
#include <string>

#include "not_readable_text.h"
#include "tests/support/file_rights.h"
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

}  // namespace
}  // namespace kestrova::test
