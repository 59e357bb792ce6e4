// Paths meet text as UTF-8 both ways, a Japanese name included; a name is a real file's.
#include "common/path_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/temp_folder.h"

namespace kestrova::test {
namespace {

TEST(PathTextTest, AJapaneseNameCrossesBothWaysAndNamesItsFile) {
    const std::string name = "出力/東京都 代理店.csv";
    EXPECT_EQ(PathText(PathFromText(name)), name);

    TempFolder dir;
    std::filesystem::create_directory(dir.Path() / PathFromText("出力"));
    WriteFileBytes(dir.Path() / PathFromText(name), "rows");
    EXPECT_EQ(ReadFileBytes(dir.Path() / PathFromText(name)), "rows");
    EXPECT_EQ(PathText(std::filesystem::directory_iterator(dir.Path() / PathFromText("出力"))
                           ->path()
                           .filename()),
              "東京都 代理店.csv");
}

}  // namespace
}  // namespace kestrova::test
