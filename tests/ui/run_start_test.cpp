// The output name always ends in ".csv", whatever letter case the user typed.
#include <gtest/gtest.h>

#include <QString>

#include "ui/run_start.h"

namespace kestrova::test {
namespace {

TEST(WithCsvExtensionTest, AppendsCsvUnlessTheFileNameEndsInIt) {
    const struct {
        const char* chosen;
        const char* expected;
    } cases[] = {
        {"/data/list", "/data/list.csv"},
        {"/data/list.txt", "/data/list.txt.csv"},
        {"/data/LIST.Csv", "/data/LIST.Csv"},
        {"/data/list.csv", "/data/list.csv"},
        {"/data/old.csv/list", "/data/old.csv/list.csv"},  // a dot in a folder name is no extension
        {"/data/list.csv.bak", "/data/list.csv.bak.csv"},
        {"/data/list.", "/data/list..csv"},
        {"/data/保険代理店一覧.csv", "/data/保険代理店一覧.csv"},
    };
    for (const auto& oneCase : cases) {
        EXPECT_EQ(WithCsvExtension(QString::fromUtf8(oneCase.chosen)).toStdString(),
                  oneCase.expected);
    }
}

}  // namespace
}  // namespace kestrova::test
