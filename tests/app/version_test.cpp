// `kestrova --version` names the site from the same settings the window starts from: the
// tvr.ini beside the program, wherever the program has been copied.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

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
        {"no file", std::nullopt, ""},
        {"no keys", "[Config]\r\nArea=1\r\n", ""},
        {"host and proxy", "[Config]\r\nHost=directory.example.jp\r\nProxy=HTTP://gate/\r\n",
         "site in FILE: directory.example.jp\nproxy in FILE: http://gate:80\n"},
        {"values not valid", "[Config]\r\nHost=a b\r\nProxy=https://gate\r\n",
         "FILE: Host=a b is not valid; the default is used\n"
         "FILE: Proxy=https://gate is not valid; the default is used\n"},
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

}  // namespace
}  // namespace kestrova::test
