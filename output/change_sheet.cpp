// The workbook's sheet 前回との違い. Each changed cell keeps the new text, so filters and sorts
// see what the site says now, and gets a note (a cell comment) with the earlier text: a spreadsheet
// marks such a cell and shows the note beside it when the pointer rests on it.
#include <xlsxwriter.h>

#include <algorithm>
#include <memory>

#include "common/path_text.h"

#include "output/change_report.h"
#include "output/run_output.h"
#include "output/workbook_sheet.h"

namespace kestrova {
namespace {

constexpr char kSheetName[] = "前回との違い";
// Goes into all three formats, so header, plain and changed cells are treated as text alike.
constexpr std::uint8_t kTextNumberFormat = 49;
constexpr lxw_color_t kChangedFill = 0xFFEB9C;  // a light amber
// The upper limit for a column, so that one long text does not push the others off the screen.
constexpr std::int32_t kWidestColumn = 60;
// Extra room in the header cells, so the filter button does not cover the name.
constexpr std::int32_t kFilterButton = 3;
constexpr std::uint32_t kHeaderRow = 1;  // below the summary line

// Turns the library's return codes into RunFailure, which makes WriteInPlace drop the staged file.
void Check(lxw_error error) {
    if (error != LXW_NO_ERROR)
        throw ReportNotWritten(std::string("cannot write the change report's sheet: ") +
                               lxw_strerror(error));
}

// An empty earlier text is spelled out, as the note would otherwise end after its label.
std::string EarlierNote(const std::string& earlier) {
    return earlier.empty() ? std::string("前回: （空欄）") : "前回: " + earlier;
}

// A workbook given up before it was written.
struct WorkbookClose {
    // Frees the workbook without saving it. This runs when an exception leaves before
    // workbook_close.
    void operator()(lxw_workbook* workbook) const { lxw_workbook_free(workbook); }
};

// Fills one sheet from top to bottom. That order matters: in constant memory mode the library
// writes a row out as soon as a later one begins, and its cells can no longer be set.
class ChangeSheetWriter {
  public:
    explicit ChangeSheetWriter(lxw_workbook* workbook) {
        sheet_ = workbook_add_worksheet(workbook, kSheetName);
        if (sheet_ == nullptr)
            throw ReportNotWritten("cannot add the change report's sheet");
        text_ = workbook_add_format(workbook);
        format_set_num_format_index(text_, kTextNumberFormat);
        bold_ = workbook_add_format(workbook);
        format_set_num_format_index(bold_, kTextNumberFormat);
        format_set_bold(bold_);
        changed_ = workbook_add_format(workbook);
        format_set_num_format_index(changed_, kTextNumberFormat);
        format_set_pattern(changed_, LXW_PATTERN_SOLID);
        format_set_bg_color(changed_, kChangedFill);
    }

    void Write(const ChangeComparison& changes) {
        // Has to come before widths_ is sized only because it is the top row; Cell leaves row 0
        // out of the widths. The counts in it are final only if every new row was added
        // beforehand.
        Cell(0, 0, ChangeSummary(changes), bold_);
        const std::vector<std::string> header = ChangeHeader();
        widths_.assign(header.size(), 0);
        for (std::size_t column = 0; column < header.size(); ++column)
            Cell(kHeaderRow, column, header[column], bold_);
        // Done before the data rows, so the extra applies to the header alone: a header of width 8
        // counts as 11, while a data text of 20 still counts as 20.
        for (std::int32_t& width : widths_)
            width += kFilterButton;
        worksheet_freeze_panes(sheet_, kHeaderRow + 1, 0);
        std::uint32_t row = kHeaderRow + 1;
        changes.ForEachRow([&](const ChangeRow& change) {
            // Rows count from 0, so the last one allowed is LXW_ROW_MAX - 1.
            if (row >= LXW_ROW_MAX)
                throw ReportNotWritten("a worksheet holds at most 1,048,576 rows");
            WriteRow(row++, change);
        });
        // `row` is one past the last row written. Without changes, row - 1 is the header row and
        // the filter covers just that.
        Check(worksheet_autofilter(sheet_, kHeaderRow, 0, row - 1,
                                   static_cast<lxw_col_t>(header.size() - 1)));
        for (std::size_t column = 0; column < widths_.size(); ++column) {
            const auto at = static_cast<lxw_col_t>(column);
            // One character of margin, then the cap: 20 becomes 21 and 80 becomes 60. The column's
            // text format also covers the cells WriteRow leaves out.
            Check(worksheet_set_column(sheet_, at, at, std::min(widths_[column] + 1, kWidestColumn),
                                       text_));
        }
    }

  private:
    void WriteRow(std::uint32_t row, const ChangeRow& change) {
        const std::vector<std::string> texts = ChangeRowTexts(change);
        for (std::size_t column = 0; column < texts.size(); ++column) {
            // Sheet column 0 is the kind and the last one lists the changed names, so spot column
            // n is in sheet column n + 1 and the outer two are never marked.
            const bool changed =
                column >= 1 && column <= static_cast<std::size_t>(kSpotColumnCount) &&
                std::find(change.changedColumns.begin(), change.changedColumns.end(),
                          static_cast<std::int32_t>(column - 1)) != change.changedColumns.end();
            if (!changed) {
                if (!texts[column].empty())
                    Cell(row, column, texts[column], text_);
                continue;
            }
            // A changed cell that is empty now still gets its fill and its note.
            Cell(row, column, texts[column], changed_);
            const std::string note = EarlierNote(change.earlierTexts[column - 1]);
            Check(worksheet_write_comment(sheet_, row, static_cast<lxw_col_t>(column),
                                          CellText(note).c_str()));
        }
    }

    void Cell(std::uint32_t row, std::size_t column, const std::string& text, lxw_format* format) {
        const auto at = static_cast<lxw_col_t>(column);
        // A blank cell is written for its format, as the library ignores a blank without one.
        if (text.empty())
            Check(worksheet_write_blank(sheet_, row, at, format));
        else
            Check(worksheet_write_string(sheet_, row, at, CellText(text).c_str(), format));
        // The summary in row 0 is a whole sentence and would stretch the first column. widths_ is
        // also still empty when it is written.
        if (row != 0)
            widths_[column] = std::max(widths_[column], DisplayWidth(text));
    }

    // The workbook owns the sheet and the formats, so these pointers are valid only until it is
    // closed or freed.
    lxw_worksheet* sheet_ = nullptr;
    lxw_format* text_ = nullptr;
    lxw_format* bold_ = nullptr;
    lxw_format* changed_ = nullptr;
    std::vector<std::int32_t> widths_;
};

}  // namespace

// Adds the sheet to a workbook that is already open and leaves closing it to others.
void WorkbookSheet::AddChangeSheet(const ChangeComparison& changes) {
    ChangeSheetWriter(workbook_.get()).Write(changes);
}

void WriteChangeWorkbook(const ChangeComparison& comparison, const std::filesystem::path& path) {
    WriteInPlace(path, [&](const std::filesystem::path& staged) {
        lxw_workbook_options options{};
        // Finished rows go to a temp file instead of staying in memory, which suits a report of
        // any length and requires the row order that Write keeps.
        options.constant_memory = LXW_TRUE;
        std::unique_ptr<lxw_workbook, WorkbookClose> workbook(
            workbook_new_opt(PathText(staged).c_str(), &options));
        if (!workbook)
            throw ReportNotWritten("cannot start the workbook (no temp file or no memory)");
        ChangeSheetWriter(workbook.get()).Write(comparison);
        // workbook_close frees the workbook even when it fails, so ownership is given up first;
        // otherwise WorkbookClose would free it again.
        const lxw_error error = workbook_close(workbook.release());
        if (error != LXW_NO_ERROR)
            throw ReportNotWritten(lxw_strerror(error));
    });
}

}  // namespace kestrova
