// A workbook checked by readers that know nothing of Kestrova (tests/xlsx/check_workbook.py,
// with openpyxl): the expected rows, every cell text.
#pragma once

#include <filesystem>
#include <string>

namespace kestrova::test {

// What the readers found wrong in `workbook` against `expectedCells`: CSV text in UTF-8, every
// field quoted, of the texts its cells must hold (testsite::ExpectedCellsCsv, or a CSV file of
// Kestrova's decoded when no field lost a character to CP932); empty when it holds exactly those.
std::string WorkbookProblems(const std::filesystem::path& workbook,
                             const std::string& expectedCells);

// The same against the cells of `other`, another workbook: empty when they are equal, cell for
// cell.
std::string WorkbookProblemsAgainst(const std::filesystem::path& workbook,
                                    const std::filesystem::path& other);

// What Microsoft's Open XML SDK validator finds wrong in any workbook (every sheet), checked as
// Excel 2007 and as Microsoft 365 read the file format; empty when both find 0 errors.
std::string OpenXmlProblems(const std::filesystem::path& workbook);

}  // namespace kestrova::test
