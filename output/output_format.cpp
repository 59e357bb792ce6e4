#include "output/output_format.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "common/path_text.h"

namespace kestrova {
namespace {

constexpr std::string_view kCsvName = "csv";
constexpr std::string_view kWorkbookName = "xlsx";

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

OutputFormat FormatOfPath(const std::filesystem::path& path) {
    const std::string extension = PathText(path.filename().extension());
    return EqualIgnoringAsciiCase(extension, ".xlsx") ? OutputFormat::Workbook : OutputFormat::Csv;
}

std::string_view FormatName(OutputFormat format) {
    return format == OutputFormat::Workbook ? kWorkbookName : kCsvName;
}

std::optional<OutputFormat> FormatNamed(std::string_view name) {
    if (name == kCsvName)
        return OutputFormat::Csv;
    if (name == kWorkbookName)
        return OutputFormat::Workbook;
    return std::nullopt;
}

}  // namespace kestrova
