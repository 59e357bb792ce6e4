// Reads the first worksheet of a workbook back, row by row, as texts: Kestrova's own workbooks
// (inline strings, formula results) and workbooks a spreadsheet saved again (shared strings).
// Parts are parsed with expat as they are inflated, so a large sheet is never held whole.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kestrova {

// Hands each row of the first worksheet that has a cell to `take`, in order, as UTF-8 texts
// by column (columns without a cell empty; a formula gives its stored result). False with
// `error` when the file is not a workbook that can be read; `take` returning false ends the
// reading there (and the result is still true).
bool ReadFirstSheet(const std::filesystem::path& path,
                    const std::function<bool(std::vector<std::string>& cells)>& take,
                    std::string& error);

// A text with the file format's escapes of characters ("_x000D_", "_x005F_") undone.
std::string WithoutCharacterEscapes(const std::string& text);

}  // namespace kestrova
