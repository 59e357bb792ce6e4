// What changed since the last harvest: the new rows compared with an earlier harvest's, keyed by
// the entry's page URL and, for an entry listed more than once, the number of times it was seen
// so far. The earlier rows are held in memory; the report's rows wait in a temp file, so memory
// does not grow with the new rows.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/result.h"
#include "output/harvest_reader.h"
#include "output/row_texts.h"

namespace kestrova {

// What the report raises when it cannot be kept or written: RunFailure (OutputNotWritten).
RunFailure ReportNotWritten(const std::string& text);

enum class ChangeKind : std::uint8_t { Added, Gone, Changed, OnlyUpdated };

// 新規, 削除, 変更, 更新日のみ.
const char* ChangeKindName(ChangeKind kind);

struct ChangeCounts {
    std::int32_t added = 0;
    std::int32_t gone = 0;
    std::int32_t changed = 0;
    std::int32_t onlyUpdated = 0;

    bool operator==(const ChangeCounts&) const = default;
};

// One row of the report: a Gone row holds the earlier texts, the others the new ones; for a
// Changed or OnlyUpdated row, the columns that differ with their earlier texts.
struct ChangeRow {
    ChangeKind kind = ChangeKind::Added;
    RowTexts texts;
    std::vector<std::int32_t> changedColumns;
    RowTexts earlierTexts;  // set in changedColumns only
};

class ChangeComparison {
  public:
    // Compares rows that a file of `newFormat` holds with `earlier`. Where either side is a CSV
    // file, texts are compared as CP932 would hold them, so a character CP932 lacks is no change.
    // Raises RunFailure (OutputNotWritten) when no temp file can be made.
    ChangeComparison(EarlierHarvest earlier, OutputFormat newFormat);
    ~ChangeComparison();
    ChangeComparison(const ChangeComparison&) = delete;
    ChangeComparison& operator=(const ChangeComparison&) = delete;

    // The next row of the new harvest, in the new file's order.
    void Add(const RowTexts& row);
    // The counts so far; the Gone count is known once every new row is added.
    ChangeCounts Counts() const;
    const std::string& EarlierTime() const { return earlier_.time; }

    // Every report row: Added, Gone, Changed, OnlyUpdated, each in the new file's order (Gone in
    // the earlier file's). Raises RunFailure (OutputNotWritten) when the temp file cannot be read
    // back.
    void ForEachRow(const std::function<void(const ChangeRow&)>& take) const;

  private:
    struct FileClose {
        void operator()(std::FILE* file) const;
    };
    bool Same(std::string_view earlier, const std::string& now) const;
    void Keep(const ChangeRow& row);

    EarlierHarvest earlier_;
    bool asCp932_ = false;
    std::unordered_map<std::string, std::size_t> earlierByKey_;
    std::vector<bool> matched_;
    std::unordered_map<std::string, std::int32_t> timesSeen_;  // by URL, of the new rows
    std::unique_ptr<std::FILE, FileClose> kept_;               // the report rows but Gone
    ChangeCounts counts_;
};

// 「前回（2026-12-01 09:30 の取得）と比べて 新規 N件・削除 N件・変更 N件・更新日のみ N件」
std::string ChangeSummary(const ChangeComparison& comparison);

// The report's header: 区分, the 17 column names, 変更した項目.
std::vector<std::string> ChangeHeader();
// A report row's texts under that header.
std::vector<std::string> ChangeRowTexts(const ChangeRow& row);

// The CSV file's companion report: "<name without .csv>_前回との違い.csv" beside it.
std::filesystem::path CompanionReportPath(const std::filesystem::path& csvPath);

// Writes the report as a CSV file (CP932, CR LF, every field quoted, no summary line), put in
// place of `path` whole. Raises RunFailure (OutputNotWritten).
void WriteChangeCsv(const ChangeComparison& comparison, const std::filesystem::path& path);

// Writes the report as a workbook of the one sheet 前回との違い (change_sheet.cpp), put in place
// of `path` whole. Raises RunFailure (OutputNotWritten).
void WriteChangeWorkbook(const ChangeComparison& comparison, const std::filesystem::path& path);

// Writes a file through a staged file beside it (`write` fills the staged file), then puts it in
// place of `path` in one rename. Raises RunFailure (OutputNotWritten), and the old file stays.
void WriteInPlace(const std::filesystem::path& path,
                  const std::function<void(const std::filesystem::path& staged)>& write);

// Two harvest files compared without a run: the earlier harvest and a later one, each a CSV
// file or a workbook.
struct FilesCompared {
    enum class End { Written, NotAHarvest, NotWritten } end = End::NotWritten;
    ChangeCounts counts;
    std::string error;  // what is wrong, naming the file
};

// Compares `later` with `earlier` and writes the report to `report`, a workbook when its name
// ends in .xlsx, else a CSV file.
FilesCompared CompareHarvestFiles(const std::filesystem::path& earlier,
                                  const std::filesystem::path& later,
                                  const std::filesystem::path& report);

}  // namespace kestrova
