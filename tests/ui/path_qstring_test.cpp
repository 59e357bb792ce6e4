// The window's one crossing between QString and paths: names come back as they went, and a file
// made through one side is found through the other, in a Japanese-named folder too.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>

#include "tests/support/temp_folder.h"
#include "ui/path_qstring.h"

namespace kestrova::test {
namespace {

TEST(PathQStringTest, NamesCrossBothWaysUnchangedAndReachTheSameFiles) {
    TempFolder temp;
    const QString folder =
        QStringFromPath(temp.Path()) + QDir::separator() + QString::fromUtf8("出力 フォルダー");
    ASSERT_TRUE(QDir().mkdir(folder));
    for (const char* name :
         {"list.csv", "保険代理店一覧.csv", "代理店 一覧 (2).csv", "\xF0\x9F\x93\x8B emoji.csv"}) {
        const QString path = folder + QDir::separator() + QString::fromUtf8(name);
        EXPECT_EQ(QStringFromPath(PathFromQString(path)), path) << name;

        WriteFileBytes(PathFromQString(path), "rows");
        EXPECT_TRUE(QFileInfo::exists(path)) << name;
        ASSERT_TRUE(QFile::remove(path)) << name;
        EXPECT_FALSE(std::filesystem::exists(PathFromQString(path))) << name;
    }
}

}  // namespace
}  // namespace kestrova::test
