// kestrova.exe under Wine, installed in a folder with a Japanese name: --version names the site of
// the tvr.ini beside it (the folder found from the module's own file name), and the named mutex
// keeps a second instance out while the first runs and lets the next one in once the first was
// killed. On the offscreen platform, whose plugin the test adds to the installed folder.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/path_text.h"
#include "kestrova_config.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace kestrova::test {
namespace {

namespace fs = std::filesystem;

// Wine names a Linux path as the drive Z: does.
std::string WindowsPath(const fs::path& path) {
    std::string text = "Z:" + PathText(path);
    for (char& c : text) {
        if (c == '/')
            c = '\\';
    }
    return text;
}

class WindowExeTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder_ = new TempFolder;
        const fs::path program = ProgramFolder();
        ASSERT_EQ(RunToEnd(KESTROVA_CMAKE,
                           {"--install", KESTROVA_WINDOWS_BUILD, "--prefix", PathText(program)},
                           {{}, folder_->Path() / "install.log", folder_->Path() / "install.log"}),
                  0);
        fs::copy_file(KESTROVA_OFFSCREEN_PLUGIN, program / "platforms" / "qoffscreen.dll");
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }

    static fs::path ProgramFolder() { return folder_->Path() / PathFromText("ケストロバ"); }

    static std::vector<std::string> Command(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), PathText(ProgramFolder() / "kestrova.exe"));
        return arguments;
    }

    static inline TempFolder* folder_ = nullptr;
};

TEST_F(WindowExeTest, VersionNamesTheDefaultSiteAndWhatTheProgramFoldersFileSays) {
    const std::string header =
        std::string("kestrova ") + kVersion + "\r\ndefault site: " + kDefaultSiteHost + "\r\n";
    const struct {
        const char* name;
        std::optional<std::string> settings;  // nothing: no tvr.ini
        std::string after;                    // the lines after the header
    } cases[] = {
        {"no file", std::nullopt, "settings file: FILE (not there yet)\r\n"},
        {"host and proxy", "[Config]\r\nHost=directory.example.jp\r\nProxy=HTTP://gate/\r\n",
         "settings file: FILE\r\nsite in FILE: directory.example.jp\r\nproxy in FILE: "
         "http://gate:80\r\n"},
    };
    for (const auto& c : cases) {
        fs::remove(ProgramFolder() / "tvr.ini");
        if (c.settings)
            WriteFileBytes(ProgramFolder() / "tvr.ini", *c.settings);
        const fs::path out = folder_->Path() / "out.txt";
        EXPECT_EQ(RunToEnd(KESTROVA_WINE, Command({"--version"}), {{}, out, {}}), 0) << c.name;
        std::string expected = header + c.after;
        for (std::size_t at; (at = expected.find("FILE")) != std::string::npos;)
            expected.replace(at, 4, WindowsPath(ProgramFolder() / "tvr.ini"));
        EXPECT_EQ(ReadFileBytes(out), expected) << c.name;
    }
    fs::remove(ProgramFolder() / "tvr.ini");
}

// The window is up once the program has lived this long; Wine starts a program in a second or two.
constexpr std::chrono::milliseconds kSettle{6000};
constexpr std::chrono::milliseconds kPatience{30000};

TEST_F(WindowExeTest, ASecondStartEndsWithOneAndTheNextStartsOnceTheFirstWasKilled) {
    const ChildOptions offscreen{{"QT_QPA_PLATFORM=offscreen"}, {}, {}};
    ChildProcess first(KESTROVA_WINE, Command({}), offscreen);
    ASSERT_TRUE(first.Started());
    ASSERT_FALSE(first.WaitFor(kSettle).has_value());

    ChildProcess second(KESTROVA_WINE, Command({}), offscreen);
    EXPECT_EQ(second.WaitFor(kPatience), 1);
    EXPECT_FALSE(first.WaitFor(std::chrono::milliseconds(200)).has_value());

    first.Kill(SIGKILL);
    ChildProcess next(KESTROVA_WINE, Command({}), offscreen);
    EXPECT_FALSE(next.WaitFor(kSettle).has_value());
    next.Kill(SIGKILL);
}

}  // namespace
}  // namespace kestrova::test
