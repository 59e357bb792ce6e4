#include "output/workbook_sheet.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/path_text.h"
#include "common/result.h"
#include "output/library_messages.h"

namespace kestrova {
namespace {

constexpr std::size_t kCellCharacters = 32767;  // the most a cell holds
constexpr std::size_t kFormulaText = 255;       // the longest text a formula may quote
constexpr std::uint8_t kTextNumberFormat = 49;  // "@": what the user types in stays text
constexpr std::int32_t kWidestColumn = 60;
constexpr std::int32_t kFilterButton = 3;  // the header's filter button covers about this much

bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::size_t Characters(const std::string& utf8) {
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return !IsContinuation(c); }));
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// "_xHHHH_" at `at`: the form the file format escapes a character with.
bool LooksLikeEscape(const std::string& text, std::size_t at) {
    if (text.size() - at < 7 || text[at] != '_' || text[at + 1] != 'x' || text[at + 6] != '_')
        return false;
    return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(at) + 2,
                       text.begin() + static_cast<std::ptrdiff_t>(at) + 6, IsHexDigit);
}

// The code point of the UTF-8 form starting at `at` (lenient: a cut form reads as far as it goes).
char32_t CodePointAt(const std::string& text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    char32_t point = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int i = 1; i <= extra && at + static_cast<std::size_t>(i) < text.size(); ++i)
        point = (point << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    return point;
}

bool IsNarrow(char32_t point) {
    return point < 0x370 || (point >= 0xFF61 && point <= 0xFF9F);  // half-width kana
}

}  // namespace

std::string CellText(const std::string& utf8, bool* cut) {
    static constexpr std::string_view kEscapedUnderscore = "_x005F_";
    std::string text;
    text.reserve(utf8.size());
    std::size_t characters = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const bool escape = LooksLikeEscape(utf8, i);
        if (!IsContinuation(utf8[i])) {
            characters += escape ? kEscapedUnderscore.size() : 1;
            if (characters > kCellCharacters) {
                if (cut != nullptr)
                    *cut = true;
                break;
            }
        }
        text += escape ? kEscapedUnderscore : std::string_view(&utf8[i], 1);
    }
    return text;
}

std::int32_t DisplayWidth(const std::string& utf8) {
    std::int32_t width = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if (!IsContinuation(utf8[i]))
            width += IsNarrow(CodePointAt(utf8, i)) ? 1 : 2;
    }
    return width;
}

void WorkbookSheet::WorkbookFree::operator()(lxw_workbook* workbook) const {
    lxw_workbook_free(workbook);
}

WorkbookSheet::WorkbookSheet(const std::filesystem::path& fileName, std::int32_t columns,
                             std::int32_t linkColumn)
    : columns_(columns), linkColumn_(linkColumn), widths_(static_cast<std::size_t>(columns), 0) {
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    // The library's temp files go to the system's temp folder and vanish when closed.
    options.tmpdir = nullptr;
    workbook_.reset(workbook_new_opt(PathText(fileName).c_str(), &options));
    if (workbook_)
        sheet_ = workbook_add_worksheet(workbook_.get(), nullptr);
    if (sheet_ == nullptr)
        throw RunFailure(
            RunError::OutputNotWritten,
            "cannot start the workbook " + PathText(fileName) + " (no temp file or no memory)");
    textFormat_ = workbook_add_format(workbook_.get());
    format_set_num_format_index(textFormat_, kTextNumberFormat);
    headerFormat_ = workbook_add_format(workbook_.get());
    format_set_num_format_index(headerFormat_, kTextNumberFormat);
    format_set_bold(headerFormat_);
    linkFormat_ = workbook_get_default_url_format(workbook_.get());
    format_set_num_format_index(linkFormat_, kTextNumberFormat);
}

WorkbookSheet::~WorkbookSheet() = default;

void WorkbookSheet::AddHeader(std::span<const std::string> names) {
    for (std::size_t column = 0; column < names.size(); ++column)
        WriteText(nextRow_, static_cast<std::int32_t>(column), names[column], headerFormat_);
    // The filter's button sits in the header cell: room for it too.
    for (std::int32_t& width : widths_)
        width += kFilterButton;
    worksheet_freeze_panes(sheet_, nextRow_ + 1, 0);
    ++nextRow_;
}

void WorkbookSheet::AddRow(std::span<const std::string> texts) {
    if (nextRow_ >= LXW_ROW_MAX)
        throw RunFailure(RunError::OutputNotWritten, "a worksheet holds at most 1,048,576 rows");
    for (std::size_t column = 0; column < texts.size(); ++column) {
        const auto index = static_cast<std::int32_t>(column);
        if (texts[column].empty())
            continue;
        if (index == linkColumn_)
            WriteLink(nextRow_, index, texts[column]);
        else
            WriteText(nextRow_, index, texts[column], textFormat_);
    }
    ++nextRow_;
}

void WorkbookSheet::WriteText(std::uint32_t row, std::int32_t column, const std::string& text,
                              lxw_format* format) {
    bool cut = false;
    const std::string cell = CellText(text, &cut);
    cellsCut_ += cut ? 1 : 0;
    const lxw_error error =
        worksheet_write_string(sheet_, row, static_cast<lxw_col_t>(column), cell.c_str(), format);
    if (error != LXW_NO_ERROR)
        throw RunFailure(RunError::OutputNotWritten,
                         std::string("cannot write a workbook cell: ") + lxw_strerror(error));
    auto& width = widths_[static_cast<std::size_t>(column)];
    width = std::max(width, DisplayWidth(text));
}

// A link to the text itself, shown as it is: a HYPERLINK formula with the text as its stored
// result. A hyperlink of the file format's own would cost about 2 KB of memory per row until the
// file is written (libxlsxwriter keeps one relationship buffer per link), so memory would grow
// with the rows. A text a formula cannot quote stays a plain text cell.
void WorkbookSheet::WriteLink(std::uint32_t row, std::int32_t column, const std::string& text) {
    const bool quotable = Characters(text) <= kFormulaText &&
                          std::none_of(text.begin(), text.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x20; });
    if (!quotable) {
        WriteText(row, column, text, textFormat_);
        return;
    }
    std::string quoted;
    for (char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    const std::string formula = "=HYPERLINK(\"" + quoted + "\",\"" + quoted + "\")";
    const lxw_error error = worksheet_write_formula_str(sheet_, row, static_cast<lxw_col_t>(column),
                                                        formula.c_str(), linkFormat_, text.c_str());
    if (error != LXW_NO_ERROR)
        throw RunFailure(RunError::OutputNotWritten,
                         std::string("cannot write a workbook cell: ") + lxw_strerror(error));
    auto& width = widths_[static_cast<std::size_t>(column)];
    width = std::max(width, DisplayWidth(text));
}

void WorkbookSheet::Close() {
    if (nextRow_ > 0)
        worksheet_autofilter(sheet_, 0, 0, nextRow_ - 1, static_cast<lxw_col_t>(columns_ - 1));
    for (std::int32_t column = 0; column < columns_; ++column) {
        const std::int32_t width =
            std::min(widths_[static_cast<std::size_t>(column)] + 1, kWidestColumn);
        worksheet_set_column(sheet_, static_cast<lxw_col_t>(column), static_cast<lxw_col_t>(column),
                             width, textFormat_);
    }
    // Rows the library could not keep in its temp file would cut the sheet short unseen.
    std::FILE* rows = sheet_->optimize_tmpfile;
    if (rows != nullptr && (std::fflush(rows) != 0 || std::ferror(rows) != 0))
        throw RunFailure(RunError::OutputNotWritten,
                         "cannot keep the workbook's rows in a temp file (is the disk full?)");
    const std::string name = workbook_->filename;
    lxw_error error = LXW_NO_ERROR;
    int systemError = 0;
    {
        const LibraryMessagesSilenced quiet;
        errno = 0;
        error = workbook_close(workbook_.release());
        systemError = errno;
    }
    // The library's words name its step; the system's say why ("No space left on device").
    if (error != LXW_NO_ERROR)
        throw RunFailure(
            RunError::OutputNotWritten,
            "cannot write " + name + ": " + lxw_strerror(error) +
                (systemError != 0 ? std::string(" (") + std::strerror(systemError) + ")"
                                  : std::string()));
}

}  // namespace kestrova
