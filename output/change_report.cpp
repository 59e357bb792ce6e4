/*
 * Compares a new harvest with an earlier one and writes the differences as a report.
 * ChangeComparison indexes the earlier rows by key; Add looks up the partner of a new row, and
 * Keep appends the row to a temp file if it is new or differs. ForEachRow reads that file back and
 * supplies the unmatched earlier rows itself, so the report has to wait for the last Add.
 * CompareHarvestFiles runs this whole sequence for two files, and WriteInPlace lets a report
 * replace the old one only after it was written completely.
 */
#include "output/change_report.h"

#include <xlsxwriter.h>

#include <fstream>
#include <optional>
#include <utility>

#include "common/cp932.h"
#include "common/path_text.h"
#include "common/process_state.h"
#include "output/csv_file.h"
#include "output/run_output.h"
#include "output/staged_file.h"

namespace kestrova {
namespace {

// The NUL keeps the URL and the number apart. Without it, a URL ending in "x1" seen once and one
// ending in "x" seen 11 times would both end in "x11".
std::string KeyOf(std::string_view url, std::int32_t times) {
    std::string key(url);
    key += '\0';
    key += std::to_string(times);
    return key;
}

// The length goes first, so a text may hold line breaks or NULs. It is stored in the machine's own
// byte order, which is enough for a temp file that the same process reads back.
void PutText(std::FILE* file, std::string_view text) {
    const auto size = static_cast<std::uint32_t>(text.size());
    std::fwrite(&size, sizeof size, 1, file);
    std::fwrite(text.data(), 1, text.size(), file);
}

bool GetText(std::FILE* file, std::string& text) {
    std::uint32_t size = 0;
    if (std::fread(&size, sizeof size, 1, file) != 1)
        return false;
    text.resize(size);
    return std::fread(text.data(), 1, size, file) == size;
}

// Reads the fields in the order Keep writes them: kind, texts, bit mask, then the earlier texts of
// the columns set in the mask. The end of the file is expected before a row's first byte only;
// inside a row it raises.
bool GetRow(std::FILE* file, ChangeRow& row) {
    int kind = std::fgetc(file);
    if (kind == EOF)
        return false;
    row.kind = static_cast<ChangeKind>(kind);
    for (std::string& text : row.texts) {
        if (!GetText(file, text))
            throw ReportNotWritten("cannot read the change report's rows back from a temp file");
    }
    std::uint32_t changed = 0;
    if (std::fread(&changed, sizeof changed, 1, file) != 1)
        throw ReportNotWritten("cannot read the change report's rows back from a temp file");
    // ForEachRow reuses one row, so the list is emptied here. earlierTexts is not, and may still
    // hold a previous row's texts in columns that are not listed.
    row.changedColumns.clear();
    for (std::int32_t column = 0; column < kSpotColumnCount; ++column) {
        // Bit n stands for column n: a mask of 5 means columns 0 and 2 changed. Going upwards
        // matches the order in which Add lists the columns and Keep writes their texts.
        if ((changed >> column & 1U) == 0)
            continue;
        row.changedColumns.push_back(column);
        if (!GetText(file, row.earlierTexts[static_cast<std::size_t>(column)]))
            throw ReportNotWritten("cannot read the change report's rows back from a temp file");
    }
    return true;
}

RowTexts TextsOf(const PackedRow& row) {
    RowTexts texts;
    const auto fields = row.Fields();
    for (std::size_t column = 0; column < texts.size(); ++column)
        texts[column] = std::string(fields[column]);
    return texts;
}

}  // namespace

RunFailure ReportNotWritten(const std::string& text) {
    return RunFailure(RunError::OutputNotWritten, text);
}

const char* ChangeKindName(ChangeKind kind) {
    switch (kind) {
        case ChangeKind::Added:
            return "新規";
        case ChangeKind::Gone:
            return "削除";
        case ChangeKind::Changed:
            return "変更";
        case ChangeKind::OnlyUpdated:
            return "更新日のみ";
    }
    return "";
}

void ChangeComparison::FileClose::operator()(std::FILE* file) const {
    std::fclose(file);
}

// The initializers read earlier_, not the moved-from parameter, and so depend on earlier_ being
// declared before asCp932_ and matched_.
ChangeComparison::ChangeComparison(EarlierHarvest earlier, OutputFormat newFormat)
    : earlier_(std::move(earlier)),
      asCp932_(earlier_.format == OutputFormat::Csv || newFormat == OutputFormat::Csv),
      matched_(earlier_.rows.size(), false),
      kept_(lxw_tmpfile(nullptr)) {
    if (!kept_)
        throw ReportNotWritten("cannot make a temp file for the change report");
    std::unordered_map<std::string, std::int32_t> times;
    earlierByKey_.reserve(earlier_.rows.size());
    for (std::size_t i = 0; i < earlier_.rows.size(); ++i) {
        const std::string_view url = earlier_.rows[i].Field(spot_column::kPageUrl);
        // An entry listed twice gets the keys (URL, 1) and (URL, 2). If the new harvest lists it
        // once, the second is reported as Gone; if three times, the third is Added.
        earlierByKey_.emplace(KeyOf(url, ++times[std::string(url)]), i);
    }
}

ChangeComparison::~ChangeComparison() = default;

// Equal texts are settled without a conversion. The others are converted only if one side is a CSV
// file.
bool ChangeComparison::Same(std::string_view earlier, const std::string& now) const {
    if (earlier == now)
        return true;
    return asCp932_ && Utf8ToCp932(earlier) == Utf8ToCp932(now);
}

// Call it once for each new row, since each call advances the count that is part of the key. A row
// without an earlier partner stays Added, with no changed columns.
void ChangeComparison::Add(const RowTexts& row) {
    const std::string& url = row[spot_column::kPageUrl];
    const auto found = earlierByKey_.find(KeyOf(url, ++timesSeen_[url]));
    ChangeRow change{ChangeKind::Added, row, {}, {}};
    if (found != earlierByKey_.end()) {
        // Set before the texts are compared: an unchanged row leaves no trace in the report, but
        // its earlier row must not count as Gone.
        matched_[found->second] = true;
        const auto fields = earlier_.rows[found->second].Fields();
        for (std::int32_t column = 0; column < kSpotColumnCount; ++column) {
            const auto at = static_cast<std::size_t>(column);
            if (Same(fields[at], row[at]))
                continue;
            change.changedColumns.push_back(column);
            change.earlierTexts[at] = std::string(fields[at]);
        }
        if (change.changedColumns.empty())
            return;
        // A change in the update column alone is a kind of its own; as soon as a second column
        // differs, the row is Changed.
        const bool onlyUpdated = change.changedColumns.size() == 1 &&
                                 change.changedColumns.front() == spot_column::kUpdated;
        change.kind = onlyUpdated ? ChangeKind::OnlyUpdated : ChangeKind::Changed;
    }
    Keep(change);
}

// Takes Added, Changed and OnlyUpdated rows. A Gone row must not come here: it would be counted as
// OnlyUpdated, and Counts and ForEachRow already derive those rows from matched_.
void ChangeComparison::Keep(const ChangeRow& row) {
    std::FILE* file = kept_.get();
    std::fputc(static_cast<int>(row.kind), file);
    for (const std::string& text : row.texts)
        PutText(file, text);
    std::uint32_t changed = 0;
    // The mask has 32 bits, so a column number must stay below 32.
    for (std::int32_t column : row.changedColumns)
        changed |= 1U << column;
    std::fwrite(&changed, sizeof changed, 1, file);
    for (std::int32_t column : row.changedColumns)
        PutText(file, row.earlierTexts[static_cast<std::size_t>(column)]);
    // The stream's error flag stays set once a write fails, so one test covers all the writes
    // above. The row is counted only after it passes.
    if (std::ferror(file) != 0)
        throw ReportNotWritten(
            "cannot keep the change report's rows in a temp file (is the disk full?)");
    ++(row.kind == ChangeKind::Added     ? counts_.added
       : row.kind == ChangeKind::Changed ? counts_.changed
                                         : counts_.onlyUpdated);
}

ChangeCounts ChangeComparison::Counts() const {
    ChangeCounts counts = counts_;
    // Works on a copy, since Gone is derived from the unmatched rows each time and never stored in
    // counts_.
    counts.gone = static_cast<std::int32_t>(std::count(matched_.begin(), matched_.end(), false));
    return counts;
}

// Reads the temp file from the start once for each of the three kinds it holds, so a single row is
// in memory at a time. The passes share one file position, which means that `take` must not call
// Add or ForEachRow on the same comparison.
void ChangeComparison::ForEachRow(const std::function<void(const ChangeRow&)>& take) const {
    std::FILE* file = kept_.get();
    // C requires a flush or a seek between writing and reading a stream. The flush also brings out
    // a full disk that buffering had hidden from Keep.
    if (std::fflush(file) != 0)
        throw ReportNotWritten(
            "cannot keep the change report's rows in a temp file (is the disk full?)");
    ChangeRow row;
    for (ChangeKind kind :
         {ChangeKind::Added, ChangeKind::Gone, ChangeKind::Changed, ChangeKind::OnlyUpdated}) {
        if (kind == ChangeKind::Gone) {
            for (std::size_t i = 0; i < earlier_.rows.size(); ++i) {
                if (!matched_[i])
                    take(ChangeRow{ChangeKind::Gone, TextsOf(earlier_.rows[i]), {}, {}});
            }
            continue;
        }
        std::rewind(file);
        while (GetRow(file, row)) {
            if (row.kind == kind)
                take(row);
        }
    }
    // Back to the end, so that a later Add appends and the stream may switch from reading to
    // writing.
    std::fseek(file, 0, SEEK_END);
}

std::string ChangeSummary(const ChangeComparison& comparison) {
    const ChangeCounts counts = comparison.Counts();
    std::string text = comparison.EarlierTime().empty()
                           ? std::string("前回の取得と比べて")
                           : "前回（" + comparison.EarlierTime() + " の取得）と比べて";
    text += " 新規 " + std::to_string(counts.added) + "件・削除 " + std::to_string(counts.gone) +
            "件・変更 " + std::to_string(counts.changed) + "件・更新日のみ " +
            std::to_string(counts.onlyUpdated) + "件";
    return text;
}

std::vector<std::string> ChangeHeader() {
    std::vector<std::string> header{"区分"};
    header.insert(header.end(), ColumnNames().begin(), ColumnNames().end());
    header.emplace_back("変更した項目");
    return header;
}

// Must keep the column order of ChangeHeader. The sheet writer also counts on the kind being
// first, with the spot columns right after it.
std::vector<std::string> ChangeRowTexts(const ChangeRow& row) {
    std::vector<std::string> texts{ChangeKindName(row.kind)};
    texts.insert(texts.end(), row.texts.begin(), row.texts.end());
    std::string names;
    for (std::int32_t column : row.changedColumns) {
        if (!names.empty())
            names += "、";
        names += ColumnNames()[static_cast<std::size_t>(column)];
    }
    texts.push_back(std::move(names));
    return texts;
}

// Takes off the extension only when it is ".csv" or ".CSV"; any other stays in the name, so
// "list.txt" gives "list.txt_前回との違い.csv".
std::filesystem::path CompanionReportPath(const std::filesystem::path& csvPath) {
    std::filesystem::path name = csvPath.filename();
    std::string stem = PathText(name);
    if (name.extension() == ".csv" || name.extension() == ".CSV")
        stem = PathText(name.stem());
    return csvPath.parent_path() / PathFromText(stem + "_前回との違い.csv");
}

void WriteInPlace(const std::filesystem::path& path,
                  const std::function<void(const std::filesystem::path& staged)>& write) {
    const std::string failing = "cannot write the change report " + PathText(path) + ": ";
    // The target is opened before anything is staged, so a path that cannot be opened fails before
    // `write` does any work.
    Result<LockedFile> target = LockedFile::Open(FileBehindLinks(path));
    if (!target)
        throw ReportNotWritten(failing + target.Error().text);
    const std::filesystem::path staged = StagedPathFor(target->Path(), CurrentProcessId());
    if (const Result<void> made = LockedFile::CreateEmpty(staged); !made) {
        (void)target->Close(target->Created());
        throw ReportNotWritten(failing + made.Error().text);
    }
    // Empty means success so far. `write` therefore has to raise its RunFailure with a text, which
    // ends up behind the path in the final message.
    std::string failure;
    try {
        write(staged);
    } catch (const RunFailure& written) {
        failure = written.what();
    }
    if (failure.empty()) {
        const Result<void> placed = PutInPlace(staged, *target);
        if (placed)
            return;
        failure = placed.Error().text;
    }
    // The overload with an error code does not throw, so a staged file that cannot be removed does
    // not hide the real failure.
    std::error_code ignored;
    std::filesystem::remove(staged, ignored);
    // The target is closed here only if it still has a stream.
    if (target->Stream() != nullptr)
        (void)target->Close(target->Created());
    throw ReportNotWritten(failing + failure);
}

void WriteChangeCsv(const ChangeComparison& comparison, const std::filesystem::path& path) {
    const auto line = [](const std::vector<std::string>& texts) {
        std::vector<std::string> fields;
        for (const std::string& text : texts)
            fields.push_back(Utf8ToCp932(text));
        return CsvLine(fields);
    };
    WriteInPlace(path, [&](const std::filesystem::path& staged) {
        std::ofstream out(staged, std::ios::binary | std::ios::trunc);
        out << line(ChangeHeader());
        comparison.ForEachRow([&](const ChangeRow& row) { out << line(ChangeRowTexts(row)); });
        // Stream errors stick, so the test after the flush catches a failed open as well as a
        // failed write. The stream closes when the lambda ends, before WriteInPlace moves the
        // file.
        out.flush();
        if (!out)
            throw ReportNotWritten("the disk may be full");
    });
}

// Reports its outcome in the result instead of raising RunFailure. When neither file is a harvest,
// the error names the earlier one.
FilesCompared CompareHarvestFiles(const std::filesystem::path& earlier,
                                  const std::filesystem::path& later,
                                  const std::filesystem::path& report) {
    FilesCompared result;
    HarvestRead before = ReadHarvest(earlier);
    HarvestRead after = ReadHarvest(later);
    for (const auto& [path, read] : {std::pair{&earlier, &before}, std::pair{&later, &after}}) {
        if (read->harvest)
            continue;
        result.end = FilesCompared::End::NotAHarvest;
        result.error = PathText(*path) + " is not a harvest: " +
                       (read->look == HarvestLook::Missing ? std::string("there is no such file")
                                                           : "it is " + read->whyNot);
        return result;
    }
    try {
        // Read now because the later harvest is released before the report is written.
        const OutputFormat laterFormat = after.harvest->format;
        ChangeComparison comparison(std::move(*before.harvest), laterFormat);
        for (const PackedRow& row : after.harvest->rows)
            comparison.Add(TextsOf(row));
        // The rows that differ are in the temp file by now, so the later harvest's memory can go
        // before the report is built.
        after.harvest.reset();
        if (FormatOfPath(report) == OutputFormat::Workbook)
            WriteChangeWorkbook(comparison, report);
        else
            WriteChangeCsv(comparison, report);
        result.counts = comparison.Counts();
        result.end = FilesCompared::End::Written;
    } catch (const RunFailure& error) {
        // `end` keeps its initial value, NotWritten.
        result.error = error.what();
    }
    return result;
}

}  // namespace kestrova
