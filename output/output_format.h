// The two kinds of file a run can write: the CSV file (CP932, the same bytes as always) and the
// Excel workbook, whose every cell is text.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace kestrova {

enum class OutputFormat { Csv, Workbook };

// The format a file name asks for: ".xlsx" (in any letter case) is a workbook, anything else
// the CSV file.
OutputFormat FormatOfPath(const std::filesystem::path& path);

// "csv" and "xlsx", the formats' names on the command line and in tvr.ini.
std::string_view FormatName(OutputFormat format);
std::optional<OutputFormat> FormatNamed(std::string_view name);

}  // namespace kestrova
