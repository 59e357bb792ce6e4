#include "output/row_texts.h"

#include "common/cp932.h"

namespace kestrova {
namespace {

RowTexts DecodedFields(const SpotFields& fields) {
    RowTexts texts;
    for (std::size_t column = 0; column < texts.size(); ++column)
        texts[column] = Cp932ToUtf8(fields[column]);
    return texts;
}

}  // namespace

const RowTexts& WorkbookTexts(const SpotRecord& record) {
    return record.cells;
}

RowTexts OutputTexts(const SpotRecord& record, OutputFormat format) {
    return format == OutputFormat::Workbook ? record.cells : DecodedFields(record.fields);
}

const RowTexts& ColumnNames() {
    static const RowTexts names = DecodedFields(CsvHeaderNames());
    return names;
}

}  // namespace kestrova
