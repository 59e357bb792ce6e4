// tvr.ini read and written in place, in a folder with a Japanese name.
#include "settings/profile_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "common/path_text.h"
#include "tests/support/temp_folder.h"
#include "tests/support/utf16_file.h"

namespace kestrova::test {
namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary folder, with a subfolder under a Japanese name and the path of
// tvr.ini inside it. The file itself does not exist until a test calls Put or saves, so a test can
// also start from a missing file.
class ProfileFileTest : public ::testing::Test {
  protected:
    // Runs before the members are destroyed, so a test that stopped while tvr.ini was read-only
    // does not hinder the removal of the folder. Many tests leave no file or a plain one, hence
    // the error code that is dropped.
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(path_, fs::perms::owner_all, ignored);
    }

    void Put(const std::string& bytes) { WriteFileBytes(path_, bytes); }
    std::string Get() const { return ReadFileBytes(path_); }
    // Only the settings file is left in the folder: no temp file stays behind.
    std::vector<fs::path> FolderEntries() const {
        // The order of a directory_iterator is unspecified, so callers compare the result with a
        // list of one name.
        std::vector<fs::path> entries;
        for (const auto& entry : fs::directory_iterator(folder_))
            entries.push_back(entry.path().filename());
        return entries;
    }

    // Creates the folder and hands its path back, which lets folder_ be a const member that exists
    // on disk before any test body runs.
    static fs::path MadeFolder(const fs::path& folder) {
        fs::create_directory(folder);
        return folder;
    }

    // Members are initialised in the order of declaration: folder_ needs dir_, and path_ needs
    // folder_. Keep this order.
    TempFolder dir_;
    // Users' folders have Japanese names; on Windows they need the wide file API all the way.
    const fs::path folder_ = MadeFolder(dir_.Path() / PathFromText("設定"));
    const fs::path path_ = folder_ / "tvr.ini";
};

// "default" comes back only when the section has no such key with an equals sign: "Area=" gives
// the empty text instead. With two Area lines the first wins, and the commented line and the bare
// "Area" before them do not count. Blanks around names and values go, while those inside a value
// stay, as in "1 0 1". "Category" must not be taken for "Area", nor may a key above the first
// section header count.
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
    // A new ProfileFile is built for each case after Put, so no case sees text read for the one
    // before.
    for (const Case& c : cases) {
        Put(c.file);
        EXPECT_EQ(ProfileFile(path_).ReadString(c.section, c.key, "default"), c.expected) << c.file;
    }
}

// Neither state is a problem to report, because a first start without tvr.ini is normal. Callers
// cannot tell it from an empty file through Problem.
TEST_F(ProfileFileTest, MissingFilesAndFoldersReadAsEmpty) {
    EXPECT_EQ(ProfileFile(path_).ReadString("Config", "Area", "d"), "d");
    EXPECT_EQ(ProfileFile(path_).Problem(), ProfileProblem::None);
    // Now a folder stands where the file should be, which must read like a missing file.
    fs::create_directory(path_);
    EXPECT_EQ(ProfileFile(path_).ReadString("Config", "Area", "d"), "d");
    EXPECT_EQ(ProfileFile(path_).Problem(), ProfileProblem::None);
}

// Notepad's "Unicode" and "Unicode big endian": read as text, written back in the same
// encoding and line ends, every unchanged character as it was (a surrogate pair too).
TEST_F(ProfileFileTest, Utf16FilesWithAByteOrderMarkAreReadAndWrittenInTheirOwnEncoding) {
    // The last line has no line end, and [Other] follows [Config] directly, so the new key has to
    // go in between them.
    const std::u16string before =
        u"; 設定 \U0001F600\r\n[Config]\r\nHost=directory.example.jp\r\nArea=1\r\n[Other]\nx=y";
    // Only two things differ from the text before: Area=1 became Area=01 in its place, and the
    // Category line was added at the end of [Config] with the file's CRLF. The last line still has
    // no line end.
    const std::u16string after =
        u"; 設定 \U0001F600\r\n[Config]\r\nHost=directory.example.jp\r\nArea=01\r\n"
        u"Category=都\r\n[Other]\nx=y";
    for (const bool bigEndian : {false, true}) {
        Put(Utf16File(before, bigEndian));
        ProfileFile profile(path_);
        EXPECT_EQ(profile.Problem(), ProfileProblem::None) << bigEndian;
        EXPECT_EQ(profile.ReadString("Config", "Host", ""), "directory.example.jp") << bigEndian;
        EXPECT_EQ(profile.ReadString("Other", "x", ""), "y") << bigEndian;
        profile.WriteString("Config", "Area", "01");
        profile.WriteString("Config", "Category", "都");
        // The byte FF can never occur in UTF-8, so it has no UTF-16 form. The refused write must
        // leave the earlier value pending, since the save below still has to write 都.
        EXPECT_THROW(profile.WriteString("Config", "Category", "\xFF"), std::invalid_argument);
        profile.Save();
        EXPECT_EQ(Get(), Utf16File(after, bigEndian)) << bigEndian;
        EXPECT_EQ(ProfileFile(path_).ReadString("Config", "Category", ""), "都") << bigEndian;
    }
}

// A file whose text cannot be understood reads as empty, says why, and is never saved over.
TEST_F(ProfileFileTest, AFileThatIsNotUnderstoodIsToldAndKeptAsItIs) {
    // The bytes are a std::string, since most cases hold zero bytes that would end a C string
    // early. For the same reason the literals with zeros are given with their lengths: "[\0C\0]\0"
    // is 6 bytes, the little-endian form of "[C]". The surrogate cases add D800 at the end in
    // big-endian order, and DC00 before D800 in little-endian order.
    struct Case {
        const char* name;
        std::string bytes;
        ProfileProblem problem;
    } cases[] = {
        {"a zero byte", "[Config]\nHost=h\nArea=1\n" + std::string(1, '\0') + "\x01\xFF",
         ProfileProblem::ZeroByte},
        {"UTF-16 without its byte-order mark", std::string("[\0C\0]\0", 6),
         ProfileProblem::ZeroByte},
        {"UTF-16 holding U+0000", Utf16File(std::u16string(u"[Config]\0", 9), false),
         ProfileProblem::ZeroByte},
        {"UTF-16 of an odd length", Utf16File(u"[Config]", false) + "x", ProfileProblem::BadUtf16},
        {"an unpaired surrogate",
         Utf16File(u"[Config]\nHost=h\n", true) + std::string("\xD8\x00", 2),
         ProfileProblem::BadUtf16},
        {"a low surrogate first", Utf16File(u"a", false) + std::string("\x00\xDC\x00\xD8", 4),
         ProfileProblem::BadUtf16},
    };
    // In the first case Host=h stands in readable text ahead of the zero byte, yet it must read as
    // "d": a file is understood as a whole or not at all.
    for (const Case& c : cases) {
        Put(c.bytes);
        ProfileFile profile(path_);
        EXPECT_EQ(profile.Problem(), c.problem) << c.name;
        EXPECT_EQ(profile.ReadString("Config", "Host", "d"), "d") << c.name;
        // The write itself is accepted and only Save refuses, so callers must be ready for the
        // error there.
        profile.WriteString("Config", "Area", "0");
        EXPECT_THROW(profile.Save(), ProfileWriteError) << c.name;
        EXPECT_EQ(Get(), c.bytes) << c.name;
        EXPECT_EQ(FolderEntries(), std::vector<fs::path>{"tvr.ini"}) << c.name;
    }
}

// Lines of a key outside the named section: before any section, or in another one.
TEST_F(ProfileFileTest, KeyLinesOutsideASectionAreFound) {
    // The lines come back in file order, without outer blanks, line end or byte-order mark, but in
    // their own spelling. Both [Config] and the later [config] count as the named section, so
    // Host=b and Host=e are left out, as is the comment line.
    Put("\xEF\xBB\xBF host = a \r\n[Config]\r\nHost=b\r\n[Other]\r\nHOST=c\r\n;Host=d\r\n"
        "[config]\r\nHost=e\r\n");
    EXPECT_EQ(ProfileFile(path_).KeyLinesOutside("Config", "Host"),
              (std::vector<std::string>{"host = a", "HOST=c"}));
    EXPECT_EQ(ProfileFile(path_).KeyLinesOutside("Config", "Proxy"), std::vector<std::string>{});
}

// Lines that no write names must survive byte for byte, including their line ends and a missing
// one at the end of the file.
TEST_F(ProfileFileTest, WritesChangeOnlyTheirOwnLines) {
    struct Write {
        // The writes of a case go to one ProfileFile in this order and are saved once, so new keys
        // appear in the file in the order they were written.
        const char *section, *key, *value;
    };
    // A replaced line is rewritten whole with the caller's spelling: "  AREA = 1 " becomes
    // "Area=000". An existing section header keeps its own, so "CONFIG" writes into [Config]. New
    // lines take the line end the file uses, and CRLF when it has none. When text is added after a
    // last line without a line end, that line is given one first; otherwise both would run
    // together as "Area=1Category=0".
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
        {"lone CR line ends kept, and taken for new lines",
         "[Config]\rArea=1\rx=y\r",
         {{"Config", "Area", "0"}, {"Config", "Category", "1"}},
         "[Config]\rArea=0\rx=y\rCategory=1\r"},
        {"mixed line ends kept",
         "[Config]\r\nArea=1\rx=y\n[Z]\rq=1",
         {{"Config", "Area", "0"}},
         "[Config]\r\nArea=0\rx=y\n[Z]\rq=1"},
        {"byte-order mark kept",
         "\xEF\xBB\xBF[Config]\r\nArea=1\r\n",
         {{"Config", "Area", "0"}},
         "\xEF\xBB\xBF[Config]\r\nArea=0\r\n"},
    };
    // Put runs for the empty text too, so the first case starts from a file of zero bytes.
    for (const Case& c : cases) {
        Put(c.before);
        ProfileFile profile(path_);
        for (const Write& w : c.writes)
            profile.WriteString(w.section, w.key, w.value);
        profile.Save();
        EXPECT_EQ(Get(), c.after) << c.name;
        EXPECT_EQ(FolderEntries(), std::vector<fs::path>{"tvr.ini"}) << c.name;
        // Read through a new ProfileFile, so the value comes from the disk and not from the object
        // that wrote it.
        for (const Write& w : c.writes)
            EXPECT_EQ(ProfileFile(path_).ReadString(w.section, w.key, "?"), w.value) << c.name;
    }
}

// The three rounds cover adding the section, replacing both values, and writing values that are
// already there. Each round reads the file the last one saved, so a section that was not found
// again would show up twice.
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
    // ADD_FAILURE is reached only when Save returns. An exception of another type leaves the
    // lambda and fails the test as well.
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
    // On POSIX a rename can replace a read-only file if the folder is writable, so a save by way
    // of a temp file has to respect the file's own rights.
    fs::permissions(path_, fs::perms::owner_read | fs::perms::group_read);  // read-only file
    expectWriteError(path_);
    EXPECT_EQ(Get(), oldBytes);
    fs::permissions(path_, fs::perms::owner_all);

    expectWriteError(path_ / "tvr.ini");  // the folder is a regular file

    // A folder cannot be replaced by a file. It must still be there afterwards, and still empty.
    const fs::path folderInTheWay = folder_ / "taken.ini";
    fs::create_directory(folderInTheWay);
    expectWriteError(folderInTheWay);
    EXPECT_EQ(Get(), oldBytes);
    EXPECT_EQ(fs::directory_iterator(folderInTheWay), fs::directory_iterator());
    // The two entries are tvr.ini and taken.ini, so none of the failed saves left a temp file.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 2);
}

// Each refused text would change its meaning in the file. "1\n[X]" would open a new section, "A=B"
// would read back as key A, a bracket would disturb the section header, a leading ; would make a
// comment, and a blank name is empty once trimmed.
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
    // Nothing has been saved here: ReadString already sees values that are only pending.
    EXPECT_EQ(profile.ReadString("Config", "Area", ""), "1");
    EXPECT_EQ(profile.ReadString("  Config", "Area\t", ""), "1");
}

}  // namespace
}  // namespace kestrova::test
