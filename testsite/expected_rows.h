// What a harvest of the simulated site must produce, derived from the site's model (never
// from its pages): the spot ids a search lists and the 17 CSV fields of each spot.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testsite/site_model.h"

namespace kestrova::testsite {

using CsvFields = std::array<std::string, 17>;

// The spot ids of one search, in page order: `query` is the text the search URL carries
// between "utf8=%E2%9C%93" and "&commit=...": empty (everything) or
// "&pref_code=NN&category_code=CC". A query the site does not understand lists nothing.
std::vector<std::string> ExpectedSpotIds(const SiteModel& model, std::string_view query);

// The 17 fields of a spot's row in CP932 as they stand in the CSV before quoting: the spot
// id, then the page's texts (the TEL/FAX prefixes gone, "&amp;" undecoded, an emoji as "?",
// a double quote as is, a missing row empty), last "http://" + host + "/spot/" + id.
std::optional<CsvFields> ExpectedFields(const SiteModel& model, const std::string& spotId,
                                        const std::string& siteHost);

// The same row as a workbook holds it: the page's texts in UTF-8 as the site wrote them (an
// emoji stays an emoji, 鷗 stays 鷗), the code and the URL as in the CSV file.
std::optional<CsvFields> ExpectedCells(const SiteModel& model, const std::string& spotId,
                                       const std::string& siteHost);

// One CSV line: every field quoted, a double quote inside doubled, CR LF at the end.
std::string CsvLine(const CsvFields& fields);

// The CSV file's first line: the 17 column names a spreadsheet shows, CP932.
std::string ExpectedHeaderLine();

// What a workbook of the spots `spotIds` must hold, as CSV text in UTF-8 (the header, then each
// spot's ExpectedCells), for tests/support/workbook_check.h.
std::string ExpectedCellsCsv(const SiteModel& model, const std::vector<std::string>& spotIds,
                             const std::string& siteHost);

}  // namespace kestrova::testsite
