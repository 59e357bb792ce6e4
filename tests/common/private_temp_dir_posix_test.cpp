// A run's private temp folder on POSIX: a fresh folder only its user can enter, gone with the
// object; and the sweep that removes what killed runs of the same program left behind.
#include "common/private_temp_dir.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/temp_folder.h"

namespace kestrova::test {
namespace {

namespace fs = std::filesystem;

TEST(PrivateTempDirTest, AFreshFolderOfItsOwnGoneWithTheObject) {
    fs::path made;
    {
        const PrivateTempDir dir("kestrova");
        ASSERT_TRUE(dir.Path().has_value()) << dir.Error();
        made = *dir.Path();
        EXPECT_EQ(made.parent_path(), fs::temp_directory_path());
        EXPECT_TRUE(
            made.filename().string().starts_with("kestrova-" + std::to_string(::getpid()) + "-"))
            << made;
        EXPECT_EQ(fs::status(made).permissions(), fs::perms::owner_all);
        // A second object with the same name in the same process must get its own folder, so name
        // and process id alone cannot make up the path.
        const PrivateTempDir other("kestrova");
        ASSERT_TRUE(other.Path().has_value());
        EXPECT_NE(*other.Path(), made);
        // A file inside makes the destructor prove that it removes a folder that is not empty.
        WriteFileBytes(made / "tmp.dat", "page");
    }
    EXPECT_FALSE(fs::exists(made));
}

TEST(PrivateTempDirTest, OnlyFoldersOfEndedRunsOfTheSameProgramGo) {
    // The child leaves by _exit, which runs none of the parent's exit handlers, and is then
    // reaped: until waitpid returns, an ended child still holds its process id and could pass for
    // a live run.
    const pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    TempFolder root;
    TempFolder elsewhere;
    const std::string endedRun = "kestrova-" + std::to_string(ended) + "-";
    // The link bears an ended run's name but leads outside root; the sweep must neither follow it
    // nor remove it.
    fs::create_directory_symlink(elsewhere.Path(), root / (endedRun + "l1nk00"));
    WriteFileBytes(elsewhere / "tmp.dat", "page");
    const struct {
        std::string name;
        bool kept;
    } folders[] = {
        {endedRun + "aB3dE6", false},
        {"kestrova-" + std::to_string(::getpid()) + "-aB3dE6", true},   // a live run's
        {"kestrova-fetch-" + std::to_string(ended) + "-aB3dE6", true},  // another program's
        {"kestrova-aB3dE6", true},
    };
    for (const auto& folder : folders) {
        fs::create_directories(root / folder.name);
        WriteFileBytes(root / folder.name / "tmp.dat", "page");
    }

    RemoveFoldersOfEndedRuns(root.Path(), "kestrova");

    // Looking for the file, not the folder, also catches a sweep that empties a folder it should
    // keep.
    for (const auto& folder : folders)
        EXPECT_EQ(fs::exists(root / folder.name / "tmp.dat"), folder.kept) << folder.name;
    EXPECT_TRUE(fs::is_symlink(root / (endedRun + "l1nk00")));
    EXPECT_TRUE(fs::exists(elsewhere / "tmp.dat"));
}

}  // namespace
}  // namespace kestrova::test
