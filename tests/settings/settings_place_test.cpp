// Where tvr.ini lives and which file the window starts from, on both platforms.
#include "settings/settings_place.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/temp_folder.h"

namespace kestrova::test {
namespace {

namespace fs = std::filesystem;

// The test program looks for its own file in the folder, so the check holds wherever the tests are
// built or started from.
TEST(ProgramFolderTest, IsTheFolderOfTheRunningProgram) {
    const fs::path folder = ProgramFolder("");
    EXPECT_TRUE(folder.is_absolute()) << folder;
    EXPECT_TRUE(fs::is_regular_file(folder / KESTROVA_TEST_PROGRAM_NAME)) << folder;
}

// Neither a folder that does not exist nor a regular file can hold a new file, so both give false
// instead of an error.
TEST(SettingsPlaceTest, AFolderIsWritableWhenAFileCanBeCreatedInIt) {
    TempFolder folder;
    WriteFileBytes(folder / "file", "x");
    EXPECT_TRUE(FolderIsWritable(folder.Path()));
    EXPECT_FALSE(FolderIsWritable(folder / "missing"));
    EXPECT_FALSE(FolderIsWritable(folder / "file"));
    // The probe goes again.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);
}

// A portable folder keeps tvr.ini beside the program; a program folder that has gone is left
// alone (nothing is saved anywhere).
TEST(SettingsPlaceTest, AWritableOrMissingProgramFolderKeepsTheFileBesideTheProgram) {
    TempFolder folder;
    // A missing folder is not writable by FolderIsWritable, yet it must not send the file to the
    // user's folder. Both cases therefore expect the same place.
    for (const fs::path& programFolder : {folder.Path(), folder / "gone"}) {
        const SettingsPlace place = FindSettingsPlace(programFolder);
        EXPECT_EQ(place.file, programFolder / "tvr.ini");
        // An empty startFile means there is no second copy to begin from.
        EXPECT_TRUE(place.startFile.empty());
        EXPECT_TRUE(place.inProgramFolder);
    }
    // Zero entries shows that the write probe was removed and that "gone" was not created.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 0);
}

// The file saved earlier wins over the starting copy. When neither can be used the result is
// nullopt, so the caller can tell "no file" from an empty one.
TEST(SettingsPlaceTest, TheSavedFileIsReadFirstThenTheStartingCopy) {
    struct Case {
        const char* name;
        bool fileExists;
        bool startFileExists;
        bool startFileNamed;
        const char* expected;  // "file", "start" or nothing
    } cases[] = {
        {"both", true, true, true, "file"},
        {"only the starting copy", false, true, true, "start"},
        {"neither", false, false, true, nullptr},
        {"no starting copy named", false, true, false, nullptr},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        // The last field is inProgramFolder, false as for a file kept in the user's folder. In the
        // last case "start" exists on disk but startFile is empty, so it must not be picked up.
        const SettingsPlace place{folder / "file", c.startFileNamed ? folder / "start" : fs::path(),
                                  false};
        // The files are empty on purpose: existence decides, not content.
        if (c.fileExists)
            WriteFileBytes(folder / "file", "");
        if (c.startFileExists)
            WriteFileBytes(folder / "start", "");
        const std::optional<fs::path> expected =
            c.expected ? std::optional(folder / c.expected) : std::nullopt;
        EXPECT_EQ(SettingsToRead(place), expected) << c.name;
    }
}

}  // namespace
}  // namespace kestrova::test
