// `kestrova --version` and `--help` name the site from the same settings the window starts from
// (the tvr.ini beside the program, wherever the program has been copied) without a display; an
// argument the program does not know is told without a window; the window's standard streams.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/path_text.h"
#include "kestrova_config.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace kestrova::test {
namespace {

namespace fs = std::filesystem;

TEST(VersionTest, NamesTheDefaultSiteAndWhatTheProgramFoldersFileSays) {
    TempFolder folder;
    TempFolder config;  // an empty user settings folder: only the program folder's file counts
    const fs::path programFolder = folder.Path() / PathFromText("ケストロバ");
    fs::create_directory(programFolder);
    fs::copy_file(KESTROVA_PROGRAM, programFolder / "kestrova");
    const std::string file = PathText(programFolder / "tvr.ini");
    const std::string header =
        std::string("kestrova ") + kVersion + "\ndefault site: " + kDefaultSiteHost + "\n";
    struct Case {
        const char* name;
        std::optional<std::string> settings;  // nothing: no tvr.ini
        std::string after;                    // the lines after the header, "FILE" for the path
    } cases[] = {
        {"no file", std::nullopt, "settings file: FILE (not there yet)\n"},
        {"no keys", "[Config]\r\nArea=1\r\n", "settings file: FILE\n"},
        {"host and proxy", "[Config]\r\nHost=directory.example.jp\r\nProxy=HTTP://gate/\r\n",
         "settings file: FILE\nsite in FILE: directory.example.jp\nproxy in FILE: "
         "http://gate:80\n"},
        {"values not valid", "[Config]\r\nHost=a b\r\nProxy=https://gate\r\n",
         "settings file: FILE\nFILE: Host=a b is not valid (e.g. Host=directory.example.jp or "
         "Host=http://directory.example.jp/); the default is used\n"
         "FILE: Proxy=https://gate is not valid (e.g. Proxy=http://proxy.example.jp:8080); the "
         "default is used\n"},
    };
    for (const Case& c : cases) {
        fs::remove(programFolder / "tvr.ini");
        if (c.settings)
            WriteFileBytes(programFolder / "tvr.ini", *c.settings);
        const ChildOptions options{
            {"XDG_CONFIG_HOME=" + config.Path().string()}, folder / "out.txt", {}};
        EXPECT_EQ(RunToEnd(programFolder / "kestrova", {"--version"}, options), 0) << c.name;
        std::string expected = header + c.after;
        for (std::size_t at; (at = expected.find("FILE")) != std::string::npos;)
            expected.replace(at, 4, file);
        EXPECT_EQ(ReadFileBytes(folder / "out.txt"), expected) << c.name;
    }
}

// No display of any kind: a window could not open, so only the text can answer.
const std::vector<std::string> kNoDisplay = {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="};

TEST(HelpTest, NeedsNoDisplayAndNamesTheFileHostAndProxyTheWindowReads) {
    TempFolder folder;
    TempFolder config;  // an empty user settings folder: only the program folder's file counts
    fs::copy_file(KESTROVA_PROGRAM, folder / "kestrova");
    const std::string file = PathText(folder / "tvr.ini");
    struct Case {
        const char* name;
        std::optional<std::string> settings;  // nothing: no tvr.ini
        std::vector<std::string> lines;       // each must be in the help, "FILE" for the path
    } cases[] = {
        {"no file",
         std::nullopt,
         {"Usage: kestrova [--help | --version]\n",
          "  settings  FILE (not there yet: the defaults are used)\n",
          std::string("  Host      ") + kDefaultSiteHost + " (the default)\n",
          "  Proxy     none: the site is reached directly\n"}},
        {"host and proxy",
         "[Config]\r\nHost=directory.example.jp\r\nProxy=http://gate:3128\r\n",
         {"  settings  FILE\n", "  Host      directory.example.jp\n",
          "  Proxy     http://gate:3128\n"}},
        {"lines outside [Config] and a value not valid",
         "Host=directory.example.jp\r\n[Config]\r\nProxy=ftp://gate\r\n",
         {std::string("  Host      ") + kDefaultSiteHost + " (the default)\n",
          "FILE: Proxy=ftp://gate is not valid (e.g. Proxy=http://proxy.example.jp:8080); the "
          "default is used\n",
          "FILE: Host=directory.example.jp is outside [Config] and not used\n"}},
        {"a file that cannot be read",
         "[Config]\r\nHost=directory.example.jp\r\n" + std::string(1, '\0'),
         {"FILE: it holds a zero byte; the defaults are used and the file is left as it is\n"}},
    };
    for (const Case& c : cases) {
        fs::remove(folder / "tvr.ini");
        if (c.settings)
            WriteFileBytes(folder / "tvr.ini", *c.settings);
        std::vector<std::string> environment = kNoDisplay;
        environment.push_back("XDG_CONFIG_HOME=" + config.Path().string());
        const ChildOptions options{environment, folder / "out.txt", folder / "err.txt"};
        for (const char* option : {"--help", "-h"}) {
            EXPECT_EQ(RunToEnd(folder / "kestrova", {option}, options), 0) << c.name;
            const std::string help = ReadFileBytes(folder / "out.txt");
            for (std::string line : c.lines) {
                for (std::size_t at; (at = line.find("FILE")) != std::string::npos;)
                    line.replace(at, 4, file);
                EXPECT_NE(help.find(line), std::string::npos) << c.name << ": " << line << help;
            }
            EXPECT_EQ(ReadFileBytes(folder / "err.txt"), "") << c.name;
        }
    }
}

// Told on stderr with exit status 2, and no window: on the offscreen platform a window would stay.
TEST(HelpTest, AStrayArgumentIsToldWithoutAWindow) {
    TempFolder folder;
    const ChildOptions options{
        {"QT_QPA_PLATFORM=offscreen"}, folder / "out.txt", folder / "err.txt"};
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"list.csv"}, {"--bogus"}, {"-V", "-x"}, {"-platform"}}) {
        ChildProcess program(KESTROVA_PROGRAM, arguments, options);
        EXPECT_EQ(program.WaitFor(std::chrono::seconds(20)), 2) << arguments.back();
        EXPECT_EQ(
            ReadFileBytes(folder / "err.txt"),
            "kestrova: unknown argument '" + arguments.back() + "'\nTry 'kestrova --help'.\n");
        EXPECT_EQ(ReadFileBytes(folder / "out.txt"), "");
    }
}

// The window started with its standard streams closed has them on the null device, so that no
// file it opens (its lock, its settings) takes their place; Qt's own options open it as usual.
TEST(WindowStartTest, ClosedStandardStreamsAreTheNullDeviceAndQtOptionsPass) {
    TempFolder folder;
    fs::create_directory(folder / "runtime");
    fs::permissions(folder / "runtime", fs::perms::owner_all);
    const ChildOptions options{
        {"XDG_RUNTIME_DIR=" + (folder / "runtime").string(), "TMPDIR=" + folder.Path().string(),
         "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent"},
        {},
        {}};
    ChildProcess program("/bin/sh",
                         {"-c", "echo $$ > \"$0\"; exec \"$1\" -platform offscreen <&- >&- 2>&-",
                          (folder / "pid").string(), KESTROVA_PROGRAM},
                         options);
    ASSERT_TRUE(program.Started());
    EXPECT_FALSE(program.WaitFor(std::chrono::milliseconds(1500)).has_value());
    std::string pid = ReadFileBytes(folder / "pid");
    pid.erase(pid.find_last_not_of('\n') + 1);
    for (const char* descriptor : {"0", "1", "2"}) {
        std::error_code error;
        EXPECT_EQ(fs::read_symlink("/proc/" + pid + "/fd/" + descriptor, error), "/dev/null")
            << descriptor;
    }
    EXPECT_TRUE(fs::exists(folder / "runtime" / "kestrova.lock"));
}

}  // namespace
}  // namespace kestrova::test
