#include "output/row_texts.h"

#include "common/cp932.h"

namespace kestrova {
namespace {

RowTexts DecodedFields(const SpotRecord& fields) {
    RowTexts texts;
    for (std::size_t column = 0; column < texts.size(); ++column)
        texts[column] = Cp932ToUtf8(fields[column]);
    return texts;
}

}  // namespace

RowTexts WorkbookTexts(const SpotRecord& record) {
    return DecodedFields(record);
}

RowTexts OutputTexts(const SpotRecord& record, OutputFormat format) {
    return format == OutputFormat::Workbook ? WorkbookTexts(record) : DecodedFields(record);
}

const RowTexts& ColumnNames() {
    static const RowTexts names = DecodedFields(CsvHeaderNames());
    return names;
}

}  // namespace kestrova
