// The comparison with an earlier harvest on small tables of rows, and the earlier harvest read
// back from the files Kestrova writes: the key, the four kinds and their order, the rule for a
// CSV side, and the companion file's bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/cp932.h"
#include "common/path_text.h"
#include "output/change_report.h"
#include "output/csv_file.h"
#include "output/harvest_reader.h"
#include "output/workbook_file.h"
#include "tests/support/temp_folder.h"

namespace kestrova::test {
namespace {

// A row of the given code, URL, phone number and 更新日; the other texts fixed.
RowTexts Row(const std::string& url, const std::string& phone = "011-000-0000",
             const std::string& updated = "2026年01月01日", const std::string& name = "北斗保険") {
    RowTexts row;
    row[spot_column::kCode] = url.substr(url.rfind('/') + 1);
    row[spot_column::kName] = name;
    row[spot_column::kPhone] = phone;
    row[spot_column::kUpdated] = updated;
    row[spot_column::kPageUrl] = url;
    return row;
}

EarlierHarvest Earlier(const std::vector<RowTexts>& rows,
                       OutputFormat format = OutputFormat::Workbook) {
    EarlierHarvest harvest{format, {}, "2026-12-01 09:30"};
    for (const RowTexts& row : rows)
        harvest.rows.emplace_back(row);
    return harvest;
}

// "kind url changed-names" per report row.
std::vector<std::string> Report(const ChangeComparison& comparison) {
    std::vector<std::string> lines;
    comparison.ForEachRow([&](const ChangeRow& row) {
        const std::vector<std::string> texts = ChangeRowTexts(row);
        lines.push_back(texts.front() + " " + row.texts[spot_column::kPageUrl] + " " +
                        texts.back());
    });
    return lines;
}

TEST(ChangeComparisonTest, RowsAreKeyedByUrlAndTimesSeenAndReportedByKindInFileOrder) {
    ChangeComparison comparison(
        Earlier({Row("/spot/1"), Row("/spot/2"), Row("/spot/3"), Row("/spot/4"), Row("/spot/5"),
                 Row("/spot/6"), Row("/spot/6", "011-666-0000")}),
        OutputFormat::Workbook);
    // New order differs from the old one: order plays no part in the kinds.
    for (const RowTexts& row :
         {Row("/spot/3", "011-000-0000", "2027年01月04日"), Row("/spot/9"), Row("/spot/1"),
          Row("/spot/2", "011-999-0101", "2027年01月04日"), Row("/spot/6"),
          Row("/spot/6", "011-666-0000"), Row("/spot/6"), Row("/spot/4", "011-999-0101")})
        comparison.Add(row);
    EXPECT_EQ(comparison.Counts(), (ChangeCounts{2, 1, 2, 1}));
    EXPECT_EQ(Report(comparison), (std::vector<std::string>{
                                      "新規 /spot/9 ",
                                      "新規 /spot/6 ",
                                      "削除 /spot/5 ",
                                      "変更 /spot/2 電話番号、更新日",
                                      "変更 /spot/4 電話番号",
                                      "更新日のみ /spot/3 更新日",
                                  }));
    EXPECT_EQ(
        ChangeSummary(comparison),
        "前回（2026-12-01 09:30 の取得）と比べて 新規 2件・削除 1件・変更 2件・更新日のみ 1件");
}

TEST(ChangeComparisonTest, GoneRowsHoldTheEarlierTextsAndChangedRowsTheirEarlierCells) {
    ChangeComparison comparison(Earlier({Row("/spot/1"), Row("/spot/2", "011-111-1111")}),
                                OutputFormat::Workbook);
    comparison.Add(Row("/spot/2", "011-222-2222"));
    std::vector<ChangeRow> rows;
    comparison.ForEachRow([&](const ChangeRow& row) { rows.push_back(row); });
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[0].kind, ChangeKind::Gone);
    EXPECT_EQ(rows[0].texts, Row("/spot/1"));
    EXPECT_EQ(rows[1].texts[spot_column::kPhone], "011-222-2222");
    EXPECT_EQ(rows[1].changedColumns, std::vector<std::int32_t>{spot_column::kPhone});
    EXPECT_EQ(rows[1].earlierTexts[spot_column::kPhone], "011-111-1111");
}

// Where a side is a CSV file, a character CP932 has no code for, or one it holds as a look-alike,
// is no change; two workbooks compare the site's own characters.
TEST(ChangeComparisonTest, ACsvSideComparesTextsAsCp932HoldsThem) {
    const struct {
        OutputFormat earlier;
        OutputFormat now;
        std::string earlierName;
        std::string newName;
        bool changed;
    } cases[] = {
        {OutputFormat::Csv, OutputFormat::Workbook, "森?外", "森鷗外", false},
        {OutputFormat::Workbook, OutputFormat::Csv, "9:00〜17:00", "9:00～17:00", false},
        {OutputFormat::Csv, OutputFormat::Workbook, "?田保険", "𠮷田保険", false},
        {OutputFormat::Workbook, OutputFormat::Workbook, "森?外", "森鷗外", true},
        {OutputFormat::Csv, OutputFormat::Csv, "森外", "森鷗外", true},
    };
    for (const auto& c : cases) {
        ChangeComparison comparison(Earlier({Row("/spot/1", "1", "1", c.earlierName)}, c.earlier),
                                    c.now);
        comparison.Add(Row("/spot/1", "1", "1", c.newName));
        EXPECT_EQ(comparison.Counts().changed, c.changed ? 1 : 0)
            << c.earlierName << " / " << c.newName;
    }
}

SpotRecord Record(const RowTexts& texts) {
    SpotRecord record;
    for (std::size_t column = 0; column < texts.size(); ++column) {
        record.fields[column] = Utf8ToCp932(texts[column]);
        record.cells[column] = texts[column];
    }
    return record;
}

// Both kinds of file Kestrova writes read back as the rows written; other files are no harvest.
TEST(HarvestReaderTest, ReadsBackWhatKestrovaWroteAndNothingElse) {
    const TempFolder dir;
    const std::vector<RowTexts> rows{Row("/spot/1", "TEL \"03\"", "", "A&amp;B, 有限会社"),
                                     Row("/spot/2", "", "2026年01月01日", "_x0041_ 森鷗外")};
    for (const char* name : {"list.csv", "list.xlsx"}) {
        Result<std::unique_ptr<RunOutput>> opened =
            OpenRunOutput({dir / name, FormatOfPath(name), nullptr, false});
        ASSERT_TRUE(opened) << opened.Error().text;
        std::unique_ptr<RunOutput>& output = *opened;
        for (const RowTexts& row : rows)
            output->WriteRow(Record(row));
        output->Finish(OutputEnd::Keep);
        const HarvestRead read = ReadHarvest(dir / name);
        ASSERT_EQ(read.look, HarvestLook::Harvest) << name << ": " << read.whyNot;
        ASSERT_EQ(read.harvest->rows.size(), rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            for (std::int32_t column = 0; column < kSpotColumnCount; ++column) {
                // A workbook holds the site's own text, a CSV file what CP932 can.
                const std::string& text = rows[i][static_cast<std::size_t>(column)];
                const std::string expected = FormatOfPath(name) == OutputFormat::Workbook
                                                 ? text
                                                 : Cp932ToUtf8(Utf8ToCp932(text));
                EXPECT_EQ(read.harvest->rows[i].Field(column), expected) << name;
            }
        }
        EXPECT_FALSE(read.harvest->time.empty());
    }
    // A workbook whose sheet does not match its checksum (damaged on the way) is no harvest: its
    // rows cannot be trusted. The checksum in the central directory is changed, so the sheet
    // itself still inflates.
    std::string damaged = ReadFileBytes(dir / "list.xlsx");
    const std::size_t listed = damaged.rfind("xl/worksheets/sheet1.xml");
    ASSERT_NE(listed, std::string::npos);
    damaged[listed - 46 + 16] = static_cast<char>(damaged[listed - 46 + 16] ^ 0x5A);
    WriteFileBytes(dir / "damaged.xlsx", damaged);
    WriteFileBytes(dir / "other.csv", "\"a\",\"b\"\r\n\"1\",\"2\"\r\n");
    WriteFileBytes(dir / "broken.xlsx", "PK\x03\x04 not really a zip");
    WriteFileBytes(dir / "empty.csv", "");
    for (const char* name : {"other.csv", "broken.xlsx", "empty.csv", "damaged.xlsx"})
        EXPECT_EQ(ReadHarvest(dir / name).look, HarvestLook::NotAHarvest) << name;
    EXPECT_EQ(ReadHarvest(dir / "missing.csv").look, HarvestLook::Missing);
}

TEST(HarvestReaderTest, CsvFieldsReadQuotedDoubledAndBareFields) {
    EXPECT_EQ(CsvFields("\"a\",\"b\"\"c\",d,\"\",,\"e,f\""),
              (std::vector<std::string>{"a", "b\"c", "d", "", "", "e,f"}));
}

// The companion file: CP932, CR LF, every field quoted, the header first, no summary line.
TEST(ChangeReportFileTest, TheCompanionHoldsTheSheetsRowsAsCp932) {
    const TempFolder dir;
    EXPECT_EQ(CompanionReportPath(dir.Path() / PathFromText("保険代理店一覧.csv")),
              dir.Path() / PathFromText("保険代理店一覧_前回との違い.csv"));
    EXPECT_EQ(CompanionReportPath(dir / "list"),
              dir.Path() / PathFromText("list_前回との違い.csv"));
    ChangeComparison comparison(Earlier({Row("/spot/1", "011")}), OutputFormat::Csv);
    comparison.Add(Row("/spot/1", "012"));
    const std::filesystem::path report = dir / "r.csv";
    WriteFileBytes(report, "an earlier report");
    WriteChangeCsv(comparison, report);
    std::vector<std::string> header = ChangeHeader();
    std::vector<std::string> row = ChangeRowTexts(
        ChangeRow{ChangeKind::Changed, Row("/spot/1", "012"), {spot_column::kPhone}, {}});
    for (std::string& text : header)
        text = Utf8ToCp932(text);
    for (std::string& text : row)
        text = Utf8ToCp932(text);
    EXPECT_EQ(ReadFileBytes(report), CsvLine(header) + CsvLine(row));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              1);  // no staged file left
}

}  // namespace
}  // namespace kestrova::test
