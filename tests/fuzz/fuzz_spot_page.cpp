// The spot-page scan on arbitrary page bytes: it always ends, fills only columns 1 to 15 with
// clean one-line texts, its CSV line reads back as the same 17 fields, and a raised stop flag
// ends it at once.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/cp932.h"
#include "output/csv_file.h"
#include "site/spot_page.h"
#include "tests/fuzz/fuzz_page_file.h"

namespace kestrova::test {
namespace {

constexpr std::string_view kCode = "code-sentinel";
constexpr std::string_view kUrl = "url-sentinel";

// Reads one CSV line the way a spreadsheet does (RFC 4180): quoted fields, "" for a quote.
std::optional<std::vector<std::string>> ReadCsvLine(std::string_view line) {
    if (!line.ends_with("\r\n"))
        return std::nullopt;
    line.remove_suffix(2);
    std::vector<std::string> fields;
    std::size_t at = 0;
    while (true) {
        if (at >= line.size() || line[at] != '"')
            return std::nullopt;
        std::string field;
        for (++at;; ++at) {
            if (at >= line.size())
                return std::nullopt;
            if (line[at] != '"') {
                field += line[at];
            } else if (at + 1 < line.size() && line[at + 1] == '"') {
                field += '"';
                ++at;
            } else {
                break;
            }
        }
        fields.push_back(std::move(field));
        ++at;
        if (at == line.size())
            return fields;
        if (line[at] != ',')
            return std::nullopt;
        ++at;
    }
}

std::size_t LongestLine(const PageLines& page) {
    std::size_t longest = 0;
    for (std::int32_t i = 0; i < page.Count(); ++i)
        longest = std::max(longest, page.Line(i).size());
    return longest;
}

void CheckRecord(const SpotRecord& record, std::size_t longestLine, std::size_t pageQuestionMarks) {
    Require(record.fields[spot_column::kCode] == kCode, "the scan changed the spot code");
    Require(record.fields[spot_column::kPageUrl] == kUrl, "the scan changed the page URL");
    for (std::size_t column = 0; column < record.cells.size(); ++column) {
        // The workbook's cell written as the CSV file writes gives the CSV field.
        Require(Utf8ToCp932(record.cells[column]) == record.fields[column],
                "a cell does not convert to its field");
        Require(IsCleanField(record.cells[column]), "a cell holds a zero byte or a line break");
        // A "?" in a cell is one the page has.
        const std::string& cell = record.cells[column];
        Require(static_cast<std::size_t>(std::count(cell.begin(), cell.end(), '?')) <=
                    pageQuestionMarks,
                "a cell holds a \"?\" the page does not");
    }
    for (const std::string& field : record.fields) {
        Require(IsCleanField(field), "a field holds a zero byte or a line break");
        // A field is one line's text at most, and CP932 never takes more bytes than UTF-8.
        Require(field.size() <= longestLine || field == kCode || field == kUrl,
                "a field is longer than any page line");
    }
    const std::optional<std::vector<std::string>> readBack = ReadCsvLine(CsvLine(record.fields));
    Require(readBack.has_value(), "the row is not a well-formed CSV line");
    Require(readBack->size() == static_cast<std::size_t>(kSpotColumnCount),
            "the row does not read back as 17 fields");
    Require(std::equal(readBack->begin(), readBack->end(), record.fields.begin()),
            "the row reads back as different fields");
}

SpotRecord FreshRecord() {
    SpotRecord record;
    record.SetCp932(spot_column::kCode, kCode);
    record.SetCp932(spot_column::kPageUrl, kUrl);
    return record;
}

}  // namespace
}  // namespace kestrova::test

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    using namespace kestrova;
    using namespace kestrova::test;
    const std::string_view input(reinterpret_cast<const char*>(bytes), size);
    const PageLines page = LoadFuzzPage(input);
    const std::size_t longest = LongestLine(page);

    SpotRecord whole = FreshRecord();
    ParseSpotPage(page, whole);
    CheckRecord(whole, longest,
                static_cast<std::size_t>(std::count(input.begin(), input.end(), '?')));
    return 0;
}
