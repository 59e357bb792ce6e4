// One worksheet of text cells, written with libxlsxwriter in its constant-memory mode: each row
// goes to the library's own temp file as the next one starts, so memory stays flat in the number
// of rows; the workbook file itself is written whole by Close().
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace kestrova {

class WorkbookSheet {
  public:
    // Prepares a workbook whose file will be `fileName` (created or emptied only by Close()), with
    // `columns` columns; the texts of `linkColumn` become links to themselves (a HYPERLINK
    // formula showing the text, see WriteLink). Raises RunFailure (OutputNotWritten) when the
    // library cannot start (no temp file, no memory).
    WorkbookSheet(const std::filesystem::path& fileName, std::int32_t columns,
                  std::int32_t linkColumn);
    // Without Close(), nothing is written.
    ~WorkbookSheet();
    WorkbookSheet(const WorkbookSheet&) = delete;
    WorkbookSheet& operator=(const WorkbookSheet&) = delete;

    // The header row: bold, frozen, with an autofilter over the rows below it. UTF-8 texts.
    void AddHeader(std::span<const std::string> names);
    // One row of UTF-8 texts, every one a text cell exactly as given (up to a cell's limit of
    // 32,767 characters); an empty text leaves its cell empty.
    void AddRow(std::span<const std::string> texts);
    // Sets the column widths and the filter's range and writes the file. Raises RunFailure
    // (OutputNotWritten).
    void Close();
    // Cells whose text was longer than a cell holds and was cut to its limit.
    std::int64_t CellsCut() const { return cellsCut_; }

  private:
    struct WorkbookFree {
        void operator()(lxw_workbook* workbook) const;
    };

    void WriteText(std::uint32_t row, std::int32_t column, const std::string& text,
                   lxw_format* format);
    void WriteLink(std::uint32_t row, std::int32_t column, const std::string& text);

    std::unique_ptr<lxw_workbook, WorkbookFree> workbook_;
    lxw_worksheet* sheet_ = nullptr;
    lxw_format* headerFormat_ = nullptr;
    lxw_format* textFormat_ = nullptr;
    lxw_format* linkFormat_ = nullptr;
    std::int32_t columns_ = 0;
    std::int32_t linkColumn_ = -1;
    std::uint32_t nextRow_ = 0;
    std::vector<std::int32_t> widths_;  // the widest text of each column, in narrow characters
    std::int64_t cellsCut_ = 0;
};

// What a text shows as in a cell: at most 32,767 characters, and a text that reads like the
// file format's escape of a character ("_x0041_") marked so that it shows as it is.
// `cut` is set when the text was longer than a cell holds.
std::string CellText(const std::string& utf8, bool* cut = nullptr);

// The width of a UTF-8 text in narrow characters: a wide (Japanese) character counts two.
std::int32_t DisplayWidth(const std::string& utf8);

}  // namespace kestrova
