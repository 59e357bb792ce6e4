// A row's 17 texts in UTF-8 as an output file holds them: the one place that says which text a
// workbook cell or a CSV field carries, for writing and for comparing with an earlier harvest.
#pragma once

#include <array>
#include <string>

#include "output/output_format.h"
#include "site/spot_page.h"

namespace kestrova {

using RowTexts = std::array<std::string, kSpotColumnCount>;

// The texts a workbook's cells get for `record`: the site's own text.
const RowTexts& WorkbookTexts(const SpotRecord& record);

// The texts of `record` as a file of `format` holds them (the CSV file's are its CP932 fields,
// decoded).
RowTexts OutputTexts(const SpotRecord& record, OutputFormat format);

// The 17 column names.
const RowTexts& ColumnNames();

}  // namespace kestrova
