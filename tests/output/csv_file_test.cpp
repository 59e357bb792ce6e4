#include "output/csv_file.h"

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
    const std::filesystem::path& dir_ = temp_.Path();
};

TEST(CsvLine, QuotesEveryFieldAndDoublesQuotesInside) {
    const std::vector<std::string> fields = {"a", "", "say \"hi\"", "x,y", "&amp;"};
    EXPECT_EQ(CsvLine(fields), "\"a\",\"\",\"say \"\"hi\"\"\",\"x,y\",\"&amp;\"\r\n");
}

TEST_F(CsvFileTest, WritesTheHeaderThenEachRowWithCrLf) {
    const auto path = dir_ / "out.csv";
    auto csv = CsvFile::Open(path);
    ASSERT_TRUE(csv) << csv.Error().text;
    csv->WriteHeader();
    // Rows reach the file as soon as they are written, before the file is closed.
    const std::string headerOnly = ReadFileBytes(path);
    SpotRecord record;
    record.SetCp932(0, "1");
    record.SetCp932(16, "u");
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
    std::string expectedRow = "\"1\"";
    for (int i = 0; i < 15; ++i)
        expectedRow += ",\"\"";
    expectedRow += ",\"u\"\r\n";
    EXPECT_EQ(withRow, header + expectedRow);
    EXPECT_EQ(ReadFileBytes(path), header + expectedRow);
}

TEST_F(CsvFileTest, FailuresAreReportedNotHidden) {
    const auto missing = CsvFile::Open(dir_ / "missing" / "out.csv");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.Error().text, "No such file or directory");
    EXPECT_EQ(missing.Error().kind, RunError::OutputFolderMissing);
    const auto folder = CsvFile::Open(dir_);
    ASSERT_FALSE(folder);
#ifdef _WIN32
    // All Windows tells of a folder opened as a file.
    EXPECT_EQ(folder.Error().text, "Permission denied");
    EXPECT_EQ(folder.Error().kind, RunError::OutputFileDenied);
#else
    EXPECT_EQ(folder.Error().text, "Is a directory");
    EXPECT_EQ(folder.Error().kind, RunError::OutputNotOpened);
#endif

    auto csv = CsvFile::Open(dir_ / "out.csv");
    ASSERT_TRUE(csv);
    csv->Close();
    EXPECT_THROW(csv->WriteHeader(), RunFailure);

    // A full device: the row cannot reach the file, and the writer says so.
    if (std::filesystem::exists("/dev/full")) {
        auto full = CsvFile::Open("/dev/full");
        ASSERT_TRUE(full) << full.Error().text;
        EXPECT_THROW(full->WriteHeader(), RunFailure);
    }
}

// An existing file keeps its content until the header is written; a file the run made and
// never wrote is gone again after Close.
TEST_F(CsvFileTest, TheFileChangesOnlyWhenTheFirstLineIsWritten) {
    const auto existing = dir_ / "existing.csv";
    WriteFileBytes(existing, "old rows\r\n");
    const auto fresh = dir_ / "fresh.csv";
    for (const auto& path : {existing, fresh}) {
        auto csv = CsvFile::Open(path);
        ASSERT_TRUE(csv) << csv.Error().text;
        csv->Close();
    }
    EXPECT_EQ(ReadFileBytes(existing), "old rows\r\n");
    EXPECT_FALSE(std::filesystem::exists(fresh));

    auto csv = CsvFile::Open(existing);
    ASSERT_TRUE(csv);
    EXPECT_EQ(ReadFileBytes(existing), "old rows\r\n");
    csv->WriteRow(SpotRecord{});
    csv->Close();
    EXPECT_EQ(ReadFileBytes(existing), CsvLine(CsvHeaderNames()) + CsvLine(SpotRecord{}.fields));
}

// One writer per file at a time, also through another name for the same file.
TEST_F(CsvFileTest, ASecondOpenOfALockedFileIsRefused) {
    const auto path = dir_ / "out.csv";
    std::vector<std::filesystem::path> names{path};
#ifndef _WIN32  // links need a privilege on Windows
    std::filesystem::create_symlink(path, dir_ / "link.csv");
    names.push_back(dir_ / "link.csv");
#endif
    auto first = CsvFile::Open(path);
    ASSERT_TRUE(first) << first.Error().text;
    for (const auto& other : names) {
        const auto second = CsvFile::Open(other);
        ASSERT_FALSE(second) << other;
        EXPECT_EQ(second.Error().text, kOutputBusyError);
        EXPECT_EQ(second.Error().kind, RunError::OutputBusy);
    }
    first->WriteHeader();
    first->Close();
    EXPECT_TRUE(CsvFile::Open(path)) << "the lock outlived its run";
    EXPECT_EQ(ReadFileBytes(path), CsvLine(CsvHeaderNames()));
}

}  // namespace
}  // namespace kestrova::test
