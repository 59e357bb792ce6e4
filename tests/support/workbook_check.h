// A workbook checked by readers that know nothing of Kestrova (tests/xlsx/check_workbook.py,
// with openpyxl): the same rows as a CSV file, every cell text.
#pragma once

#include <filesystem>
#include <string>

namespace kestrova::test {

// What the readers found wrong in `workbook` against the CSV bytes `expectedCsv` (CP932, as
// Kestrova writes it); empty when it holds exactly those rows.
std::string WorkbookProblems(const std::filesystem::path& workbook, const std::string& expectedCsv);

}  // namespace kestrova::test
