/*
 * Checks the CSV writer at two levels: the text of one line built in memory, and the bytes that
 * reach a real file. The file tests read the output back between writes, so they pin down the
 * CP932 header, the row layout and the moment of writing. Failure to open shows as an empty result
 * from Create, while a failed write throws CsvWriteError.
 */
#include "fetch/csv_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/cp932.h"
#include "tests/support/temp_folder.h"

namespace kestrova::test {
namespace {

class CsvFileTest : public ::testing::Test {
  protected:
    TempFolder temp_;
    // Must stay below temp_: members are initialised in declaration order, and this reference is
    // bound through temp_.
    const std::filesystem::path& dir_ = temp_.Path();
};

TEST(CsvLine, QuotesEveryFieldAndDoublesQuotesInside) {
    const std::vector<std::string> fields = {"a", "", "say \"hi\"", "x,y", "&amp;"};
    EXPECT_EQ(CsvLine(fields), "\"a\",\"\",\"say \"\"hi\"\"\",\"x,y\",\"&amp;\"\r\n");
}

TEST_F(CsvFileTest, WritesTheHeaderThenEachRowWithCrLf) {
    const auto path = dir_ / "out.csv";
    auto csv = CsvFile::Create(path);
    ASSERT_TRUE(csv);
    csv->WriteHeader();
    // Rows reach the file as soon as they are written, before the file is closed.
    const std::string headerOnly = ReadFileBytes(path);
    SpotRecord record;
    record[0] = "1";
    record[16] = "u";
    csv->WriteRow(record);
    const std::string withRow = ReadFileBytes(path);
    csv->Close();

    const std::string header = Utf8ToCp932(
        "\"会社コード\",\"会社名\",\"保険会社名\",\"保険会社名（英語表記）\",\"分類\",\"住所\","
        "\"電話番号\",\"FAX番号\",\"営業時間\",\"定休日\",\"アクセス、行き方\",\"駐車場\","
        "\"その他のサービス\",\"特記事項\",\"コメント\",\"更新日\",\"ページURL\"\r\n");
    EXPECT_EQ(headerOnly, header);
    // The first name in CP932 bytes: 会社コード.
    EXPECT_EQ(header.substr(0, 12), "\"\x89\xEF\x8E\xD0\x83\x52\x81\x5B\x83\x68\"");
    // Fields 0 and 16 are set, so 15 empty ones lie between: 1 + 15 + 1 = 17, one per header name.
    std::string expectedRow = "\"1\"";
    for (int i = 0; i < 15; ++i)
        expectedRow += ",\"\"";
    expectedRow += ",\"u\"\r\n";
    EXPECT_EQ(withRow, header + expectedRow);
    EXPECT_EQ(ReadFileBytes(path), header + expectedRow);
}

TEST_F(CsvFileTest, FailuresAreReportedNotHidden) {
    EXPECT_FALSE(CsvFile::Create(dir_ / "missing" / "out.csv"));
    EXPECT_FALSE(CsvFile::Create(dir_));

    auto csv = CsvFile::Create(dir_ / "out.csv");
    ASSERT_TRUE(csv);
    csv->Close();
    EXPECT_THROW(csv->WriteHeader(), CsvWriteError);

    // A full device: the row cannot reach the file, and the writer says so.
    if (std::filesystem::exists("/dev/full")) {
        // This device opens normally and refuses every write, so WriteHeader itself must throw,
        // without waiting for Close.
        auto full = CsvFile::Create("/dev/full");
        ASSERT_TRUE(full);
        EXPECT_THROW(full->WriteHeader(), CsvWriteError);
    }
}

}  // namespace
}  // namespace kestrova::test
