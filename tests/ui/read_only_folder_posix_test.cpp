// A program folder the user cannot write (an install under /opt): the settings and the page file
// go elsewhere. Linux only: Wine lets every write through whatever a folder's permissions say.
#include <sys/stat.h>

#include "run_fixture.h"
#include "settings/settings_place.h"
#include "tests/support/file_rights.h"
#include "tests/support/scoped_env.h"

namespace kestrova::test {
namespace {

// Installed where the user cannot write: tvr.ini in the user's settings folder, starting from the
// program folder's copy, and the page file in a private folder that goes with the run.
TEST_F(WindowRunTest, AReadOnlyProgramFolderKeepsSettingsAndPageFileElsewhere) {
    TempFolder config;
    TempFolder temp;
    TempFolder output;
    const testsite::ClosedPort closed;
    engine_.siteHost = closed.Host();  // the program folder's tvr.ini names the real one
    engine_.spotPause = std::chrono::milliseconds(300);
    const Pair pair = PairWithHits(2);
    std::string categories(9, '0');
    std::string prefectures(47, '0');
    categories[static_cast<std::size_t>(pair.category)] = '1';
    prefectures[static_cast<std::size_t>(pair.prefecture)] = '1';
    const std::string shipped = "; shipped with the program\r\n[Config]\r\nHost=" + server_.Host() +
                                "\r\nCategory=" + categories + "\r\nArea=" + prefectures + "\r\n";
    WriteSettings(shipped);
    ::chmod(Folder().c_str(), 0555);
    const ScopedEnv configHome("XDG_CONFIG_HOME", config.Path().string());
    const ScopedEnv tempHome(kTempFolderVariable, temp.Path().string());
    {
        const WithoutFileOverride asAnOrdinaryUser;
        if (FolderIsWritable(Folder())) {
            ::chmod(Folder().c_str(), 0755);
            GTEST_SKIP() << "this user can write a folder without write permission";
        }
        MainWindow& window = ShownWindow();
        EXPECT_EQ(Checks(Categories()), categories);
        EXPECT_EQ(Checks(Prefectures()), prefectures);

        const std::filesystem::path path = output.Path() / "out.csv";
        dialogs_.answers = {MessageAnswer::No};
        Start(path);
        // The page file's folder: private, and only while the run lasts.
        std::filesystem::path runFolder;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (const auto& entry : std::filesystem::directory_iterator(temp.Path())) {
                    runFolder = entry.path();
                }
                return !runFolder.empty();
            },
            10000));
        EXPECT_EQ(std::filesystem::status(runFolder).permissions(),
                  std::filesystem::perms::owner_all);
        ASSERT_TRUE(WaitForEnd());
        EXPECT_EQ(ReadFile(path), ExpectedCsv({pair.prefecture}, {pair.category}));
        EXPECT_TRUE(std::filesystem::is_empty(temp.Path()));
        EXPECT_FALSE(TempFileLeft());

        Categories().SetChecked(pair.category == 0 ? 1 : 0, true);
        EXPECT_TRUE(window.close());
        EXPECT_TRUE(dialogs_.messages.size() == 1u) << "no message beyond the completion";
    }
    ::chmod(Folder().c_str(), 0755);
    EXPECT_EQ(ReadSettings(), shipped);
    std::string savedCategories = categories;
    savedCategories[pair.category == 0 ? 1 : 0] = '1';
    EXPECT_EQ(ReadFileBytes(config.Path() / "kestrova" / "tvr.ini"),
              "; shipped with the program\r\n[Config]\r\nHost=" + server_.Host() +
                  "\r\nCategory=" + savedCategories + "\r\nArea=" + prefectures + "\r\n" +
                  LastFolderLine(output.Path()));
}

}  // namespace
}  // namespace kestrova::test
