// The output name ends in the suffix of its kind of file, whatever letter case the user typed,
// and a name ending in neither gets the chosen filter's suffix.
#include <gtest/gtest.h>

#include <QString>

#include "ui/dialogs.h"

namespace kestrova::test {
namespace {

TEST(PathWithSuffixTest, AppendsTheChosenSuffixUnlessTheFileNameEndsInOne) {
    const QStringList suffixes = {QStringLiteral("csv"), QStringLiteral("xlsx")};
    const struct {
        const char* chosen;
        int filter;  // 0: CSV, 1: workbook
        const char* expected;
    } cases[] = {
        {"/data/list", 0, "/data/list.csv"},
        {"/data/list.txt", 0, "/data/list.txt.csv"},
        {"/data/LIST.Csv", 0, "/data/LIST.Csv"},
        {"/data/list.csv", 0, "/data/list.csv"},
        {"/data/old.csv/list", 0, "/data/old.csv/list.csv"},  // a dot in a folder name is no
                                                              // extension
        {"/data/list.csv.bak", 0, "/data/list.csv.bak.csv"},
        {"/data/list.", 0, "/data/list..csv"},
        {"/data/保険代理店一覧.csv", 0, "/data/保険代理店一覧.csv"},
        {"/data/list", 1, "/data/list.xlsx"},
        {"/data/list.txt", 1, "/data/list.txt.xlsx"},
        {"/data/LIST.XLSX", 0, "/data/LIST.XLSX"},  // the typed suffix wins over the filter
        {"/data/list.csv", 1, "/data/list.csv"},
        {"/data/保険代理店一覧", 1, "/data/保険代理店一覧.xlsx"},
    };
    for (const auto& oneCase : cases) {
        EXPECT_EQ(PathWithSuffix(QString::fromUtf8(oneCase.chosen), suffixes, oneCase.filter)
                      .toStdString(),
                  oneCase.expected);
    }
}

}  // namespace
}  // namespace kestrova::test
