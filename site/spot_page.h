// One spot page of the directory site turned into the 17 fields of a CSV row.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/page_lines.h"
#include "common/sourced_text.h"
#include "common/stop_check.h"

namespace kestrova {

inline constexpr std::int32_t kSpotColumnCount = 17;

using SpotFields = std::array<std::string, kSpotColumnCount>;

// One row in column order (see CsvHeaderNames()), in both of its forms: `fields` as the CSV file
// holds them (CP932), `cells` as the workbook holds them (the site's own text, UTF-8). A cell
// written with Utf8ToCp932 gives its field. The code and the URL are the run's own texts, made
// from the link's CP932: their cells are those texts decoded.
struct SpotRecord {
    SpotFields fields{};
    SpotFields cells{};

    void Set(std::int32_t column, const SourcedText& text);
    void SetCp932(std::int32_t column, std::string_view cp932);
    // The fields in which CP932 could not hold the site's text: a character became "?" or a
    // look-alike (the cell keeps it).
    std::int32_t FieldsCp932Changed() const;

    bool operator==(const SpotRecord&) const = default;
};

namespace spot_column {
inline constexpr std::int32_t kCode = 0;
inline constexpr std::int32_t kName = 1;
inline constexpr std::int32_t kInsurerJa = 2;
inline constexpr std::int32_t kInsurerEn = 3;
inline constexpr std::int32_t kCategory = 4;  // also the column of the insurer block's label
inline constexpr std::int32_t kPhone = 6;
inline constexpr std::int32_t kFax = 7;
inline constexpr std::int32_t kUpdated = 15;
inline constexpr std::int32_t kPageUrl = 16;
}  // namespace spot_column

// The 17 CSV header names, CP932.
const std::array<std::string, kSpotColumnCount>& CsvHeaderNames();

// The column a spot page's row label (CP932, the whole text) fills: 4 to 15, or -1.
std::int32_t LabelColumn(std::string_view labelCp932);

// The spot code: the spot path after its first "/", or empty when it has none.
std::string SpotCode(std::string_view spotPath);

// Fills columns 1 to 15 of `record` from the page's lines. A page that has arrived is always read
// to its end: a stop must not leave a half-read spot in the user's file. False when the page
// has neither a name line nor any labelled row: not an entry page (the site changed, or it
// answered with a page of another kind).
bool ParseSpotPage(const PageLines& page, SpotRecord& record);

enum class SpotPageRead { Entry, NotEntry, Stopped };
// The same, except on a page of more than a million lines (no real spot page has that many):
// there a stop is looked at every million lines, so parsing it never holds a stop, and Stopped
// tells that it ended the parse; the record is then half-read and must not be written.
SpotPageRead ParseSpotPage(const PageLines& page, SpotRecord& record,
                           const StopCheck& stopRequested);

}  // namespace kestrova
