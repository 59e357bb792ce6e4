// e2e_expected_csv [--cells] HOST PREFECTURES CATEGORIES: prints the CSV file a harvest of the
// simulated site must give for a selection; with --cells, what a workbook's cells must hold
// instead, as UTF-8 CSV. PREFECTURES and CATEGORIES are comma-separated list positions (0-based,
// in list order), or "all". Rows come from the site's model, never from its pages.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "common/cp932.h"
#include "testsite/expected_rows.h"
#include "testsite/site_model.h"

namespace {

using kestrova::testsite::SiteModel;
using kestrova::testsite::SiteSpot;

// Both counts bound the positions a caller may give (0 to 46 and 0 to 8) and decide in Hits
// whether the selection covers everything.
constexpr int kPrefectureCount = 47;
constexpr int kCategoryCount = 9;

// The order given and any repeats are kept, so "2,0,2" gives {2, 0, 2}. Empty text yields no item
// at all, hence an empty list rather than an error.
std::vector<int> ParsePositions(const std::string& text, int count) {
    std::vector<int> positions;
    if (text == "all") {
        for (int i = 0; i < count; ++i)
            positions.push_back(i);
        return positions;
    }
    std::istringstream items(text);
    std::string item;
    while (std::getline(items, item, ',')) {
        char* end = nullptr;
        const long value = std::strtol(item.c_str(), &end, 10);
        // strtol stops at the terminator for an empty item as well, so "1,,2" is caught only by
        // the empty() test. A number too big for long comes back clamped to its limit and fails
        // the range test, which also makes the cast to int below lossless.
        if (item.empty() || *end != '\0' || value < 0 || value >= count)
            throw std::invalid_argument("not a list position: '" + item + "'");
        positions.push_back(static_cast<int>(value));
    }
    return positions;
}

std::vector<const SiteSpot*> Hits(const SiteModel& model, const std::vector<int>& prefectures,
                                  const std::vector<int>& categories) {
    const bool everything = static_cast<int>(prefectures.size()) == kPrefectureCount &&
                            static_cast<int>(categories.size()) == kCategoryCount;
    // Spelling out each position once counts as everything too, just as "all" does; the rows then
    // follow the order of AllHits, not the nested loops below.
    if (everything)
        return model.AllHits();
    std::vector<const SiteSpot*> hits;  // prefecture-major, then category, then page order
    for (int prefecture : prefectures)
        for (int category : categories)
            for (const SiteSpot* spot : model.SearchHits(prefecture, category))
                hits.push_back(spot);
    return hits;
}

}  // namespace

int main(int argc, char** argv) {
    const bool cells = argc == 5 && std::string(argv[1]) == "--cells";
    if (argc != 4 && !cells) {
        std::cerr << "usage: e2e_expected_csv [--cells] HOST AREAS CATEGORIES\n";
        return 2;
    }
    char** args = cells ? argv + 1 : argv;
    try {
        const std::string host = args[1];
        const auto prefectures = ParsePositions(args[2], kPrefectureCount);
        const auto categories = ParsePositions(args[3], kCategoryCount);
        const SiteModel& model = kestrova::testsite::DefaultSiteModel();

        std::vector<std::string> ids;
        for (const SiteSpot* spot : Hits(model, prefectures, categories))
            ids.push_back(spot->id);
        std::string csv;
        if (cells) {
            csv = kestrova::testsite::ExpectedCellsCsv(model, ids, host);
        } else {
            csv = kestrova::testsite::ExpectedHeaderLine();
            for (const std::string& id : ids)
                csv += kestrova::testsite::CsvLine(
                    *kestrova::testsite::ExpectedFields(model, id, host));
        }
        std::fwrite(csv.data(), 1, csv.size(), stdout);
    } catch (const std::exception& error) {
        std::cerr << "e2e_expected_csv: " << error.what() << "\n";
        return 2;
    }
    return 0;
}
