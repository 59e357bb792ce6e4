// An earlier harvest read back for the change report: the rows of a CSV file or a workbook whose
// first row is Kestrova's header, as UTF-8 texts. A workbook is told by its content (a zip file),
// not by its name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "output/output_format.h"
#include "output/row_texts.h"

namespace kestrova {

// One row's 17 texts in one string, each ended by a zero byte (no field holds one): a fifth of
// the memory of 17 strings.
class PackedRow {
  public:
    explicit PackedRow(const RowTexts& texts);
    std::array<std::string_view, kSpotColumnCount> Fields() const;
    std::string_view Field(std::int32_t column) const;

  private:
    std::string packed_;
};

struct EarlierHarvest {
    OutputFormat format = OutputFormat::Csv;  // what held it: a CSV compares as CP932
    std::vector<PackedRow> rows;              // in the file's order
    std::string time;                         // the file's last change, "yyyy-mm-dd hh:mm"
};

enum class HarvestLook { Harvest, Missing, NotAHarvest };

struct HarvestRead {
    HarvestLook look = HarvestLook::Missing;
    std::optional<EarlierHarvest> harvest;  // with Harvest
    std::string whyNot;                     // with NotAHarvest: what the file is instead
};

HarvestRead ReadHarvest(const std::filesystem::path& path);

// The local time of the file's last change, "yyyy-mm-dd hh:mm"; empty when it cannot be read.
std::string FileChangeTime(const std::filesystem::path& path);

// The fields of one CSV line as Kestrova writes it, or as a spreadsheet saves it again (quotes
// optional, a doubled quote inside a quoted field is one quote).
std::vector<std::string> CsvFields(std::string_view line);

}  // namespace kestrova
