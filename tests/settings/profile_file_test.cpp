// tvr.ini read and written in place, in a folder with a Japanese name.
#include "settings/profile_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/path_text.h"
#include "tests/support/temp_folder.h"

namespace kestrova::test {
namespace {

namespace fs = std::filesystem;

class ProfileFileTest : public ::testing::Test {
  protected:
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(path_, fs::perms::owner_all, ignored);
    }

    void Put(const std::string& bytes) { WriteFileBytes(path_, bytes); }
    std::string Get() const { return ReadFileBytes(path_); }
    // Only the settings file is left in the folder: no temp file stays behind.
    std::vector<fs::path> FolderEntries() const {
        std::vector<fs::path> entries;
        for (const auto& entry : fs::directory_iterator(folder_))
            entries.push_back(entry.path().filename());
        return entries;
    }

    static fs::path MadeFolder(const fs::path& folder) {
        fs::create_directory(folder);
        return folder;
    }

    TempFolder dir_;
    // Users' folders have Japanese names; on Windows they need the wide file API all the way.
    const fs::path folder_ = MadeFolder(dir_.Path() / PathFromText("設定"));
    const fs::path path_ = folder_ / "tvr.ini";
};

TEST_F(ProfileFileTest, ReadsKeysOfTheNamedSectionWhateverTheirCase) {
    struct Case {
        const char *file, *section, *key, *expected;
    } cases[] = {
        {"[Config]\nArea=101\n", "Config", "Area", "101"},
        {"[CONFIG]\r\narea=101\r\n", "config", "AREA", "101"},
        {"  [ Config ]  \n  Area  =  1 0 1  \n", "Config", "Area", "1 0 1"},
        {"\xEF\xBB\xBF[Config]\nArea=1\n", "Config", "Area", "1"},
        {"[Other]\nArea=9\n[Config]\nArea=1\n", "Config", "Area", "1"},
        {"Area=9\n[Config]\n", "Config", "Area", "default"},
        {"[Config]\n;Area=9\nArea\nArea=1\nArea=2\n", "Config", "Area", "1"},
        {"[Config]\nArea=\n", "Config", "Area", ""},
        {"[Config]\nArea=1", "Config", "Area", "1"},
        {"[Config]\nCategory=1\n", "Config", "Area", "default"},
        {"", "Config", "Area", "default"},
    };
    for (const Case& c : cases) {
        Put(c.file);
        EXPECT_EQ(ProfileFile(path_).ReadString(c.section, c.key, "default"), c.expected) << c.file;
    }
}

TEST_F(ProfileFileTest, MissingUnreadableAndBinaryFilesReadAsEmpty) {
    EXPECT_EQ(ProfileFile(path_).ReadString("Config", "Area", "d"), "d");
    fs::create_directory(path_);
    EXPECT_EQ(ProfileFile(path_).ReadString("Config", "Area", "d"), "d");
    fs::remove(path_);

    Put(std::string("[Config]\nArea=1\n\0\x01\xFF", 19));
    ProfileFile garbage(path_);
    EXPECT_EQ(garbage.ReadString("Config", "Area", "d"), "d");
    garbage.WriteString("Config", "Area", "0");
    garbage.Save();
    // Nothing of the garbage is kept, its line ends included: it is written as a new file.
    EXPECT_EQ(Get(), "[Config]\r\nArea=0\r\n");
}

TEST_F(ProfileFileTest, WritesChangeOnlyTheirOwnLines) {
    struct Write {
        const char *section, *key, *value;
    };
    struct Case {
        const char* name;
        std::string before;
        std::vector<Write> writes;
        std::string after;
    } cases[] = {
        {"new file",
         "",
         {{"Config", "Category", "010"}, {"Config", "Area", "11"}},
         "[Config]\r\nCategory=010\r\nArea=11\r\n"},
        {"replace in place, other bytes kept",
         "; settings\r\n[Other]\r\nArea=9\r\n\r\n[config]\r\n  AREA = 1 \r\nx=y\r\n[Z]\r\nq=1",
         {{"Config", "Area", "000"}},
         "; settings\r\n[Other]\r\nArea=9\r\n\r\n[config]\r\nArea=000\r\nx=y\r\n[Z]\r\nq=1"},
        {"last line without line end replaced",
         "[Config]\nArea=1",
         {{"Config", "Area", "2"}},
         "[Config]\nArea=2"},
        {"new key after the section's last line, before blank lines",
         "[Config]\nArea=1\n\n\n[Z]\nq=1\n",
         {{"CONFIG", "Category", "0"}},
         "[Config]\nArea=1\nCategory=0\n\n\n[Z]\nq=1\n"},
        {"new key at the end of a file without a final line end",
         "[Config]\r\nArea=1",
         {{"Config", "Category", "0"}},
         "[Config]\r\nArea=1\r\nCategory=0\r\n"},
        {"new section after a file without a final line end",
         "[Z]\r\nq=1",
         {{"Config", "Category", "0"}, {"Config", "Area", "1"}},
         "[Z]\r\nq=1\r\n[Config]\r\nCategory=0\r\nArea=1\r\n"},
        {"byte-order mark kept",
         "\xEF\xBB\xBF[Config]\r\nArea=1\r\n",
         {{"Config", "Area", "0"}},
         "\xEF\xBB\xBF[Config]\r\nArea=0\r\n"},
    };
    for (const Case& c : cases) {
        Put(c.before);
        ProfileFile profile(path_);
        for (const Write& w : c.writes)
            profile.WriteString(w.section, w.key, w.value);
        profile.Save();
        EXPECT_EQ(Get(), c.after) << c.name;
        EXPECT_EQ(FolderEntries(), std::vector<fs::path>{"tvr.ini"}) << c.name;
        for (const Write& w : c.writes)
            EXPECT_EQ(ProfileFile(path_).ReadString(w.section, w.key, "?"), w.value) << c.name;
    }
}

TEST_F(ProfileFileTest, SavingTwiceKeepsOneSectionAndOneLinePerKey) {
    Put("[Other]\r\nx=1\r\n");
    for (const char* ticks : {"000", "101", "101"}) {
        ProfileFile profile(path_);
        profile.WriteString("Config", "Category", ticks);
        profile.WriteString("Config", "Area", ticks);
        profile.Save();
    }
    EXPECT_EQ(Get(), "[Other]\r\nx=1\r\n[Config]\r\nCategory=101\r\nArea=101\r\n");
}

TEST_F(ProfileFileTest, FailedSaveRaisesTheWriteErrorAndKeepsTheOldFile) {
    const std::string oldBytes = "[Config]\nArea=1\n";
    auto expectWriteError = [](const fs::path& path) {
        ProfileFile profile(path);
        profile.WriteString("Config", "Area", "0");
        try {
            profile.Save();
            ADD_FAILURE() << "saved " << path;
        } catch (const ProfileWriteError& e) {
            EXPECT_EQ(std::string(e.what()), PathText(path) + " に書き込めません");
        }
    };

    Put(oldBytes);
    fs::permissions(path_, fs::perms::owner_read | fs::perms::group_read);  // read-only file
    expectWriteError(path_);
    EXPECT_EQ(Get(), oldBytes);
    fs::permissions(path_, fs::perms::owner_all);

    expectWriteError(path_ / "tvr.ini");  // the folder is a regular file

    const fs::path folderInTheWay = folder_ / "taken.ini";
    fs::create_directory(folderInTheWay);
    expectWriteError(folderInTheWay);
    EXPECT_EQ(Get(), oldBytes);
    EXPECT_EQ(fs::directory_iterator(folderInTheWay), fs::directory_iterator());
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 2);
}

TEST_F(ProfileFileTest, RefusesNamesAndValuesThatWouldNotReadBack) {
    ProfileFile profile(path_);
    EXPECT_THROW(profile.WriteString("Config", "Area", "1\n[X]"), std::invalid_argument);
    EXPECT_THROW(profile.WriteString("Config", "A=B", "1"), std::invalid_argument);
    EXPECT_THROW(profile.WriteString("Con]fig", "Area", "1"), std::invalid_argument);
    EXPECT_THROW(profile.WriteString("Config", " ", "1"), std::invalid_argument);
    EXPECT_THROW(profile.WriteString("Config", ";Area", "1"), std::invalid_argument);
    EXPECT_THROW(profile.WriteString("Config", "[Area", "1"), std::invalid_argument);
    // Blanks around names count as little when writing as they do in the file.
    profile.WriteString(" Config ", " Area ", "1");
    EXPECT_EQ(profile.ReadString("Config", "Area", ""), "1");
    EXPECT_EQ(profile.ReadString("  Config", "Area\t", ""), "1");
}

}  // namespace
}  // namespace kestrova::test
