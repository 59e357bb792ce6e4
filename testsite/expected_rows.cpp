/*
 * Rebuilds from the model the rows a harvest should yield, without rendering or reading a page. A
 * query goes through the site's own ParseSearchQuery and then to the model's lists. ExpectedCells
 * is the one place that lays out a spot's fields: ExpectedFields converts its result to CP932, and
 * ExpectedCellsCsv puts its rows under the UTF-8 header. The order of the column names and the
 * order of the fields must be kept in step by hand, as nothing here compares them.
 */
#include "testsite/expected_rows.h"

#include "common/cp932.h"
#include "site/item_lists.h"
#include "testsite/site_pages.h"

namespace kestrova::testsite {
namespace {

std::string Comment(const SiteSpot& spot) {
    std::string text;  // the page's <br> between the lines is a tag: it leaves nothing
    // The lines are joined with nothing between them, so "a" and "b" become "ab".
    for (const std::string& line : spot.commentLines)
        text += line;
    return text;
}

// Written out here rather than taken from the engine: the tests compare the engine with it.
std::string HeaderLineUtf8() {
    // The loop below runs to the size of CsvFields and indexes this table, so both must keep the
    // same length.
    static constexpr std::array<std::string_view, 17> kNames = {
        "会社コード",
        "会社名",
        "保険会社名",
        "保険会社名（英語表記）",
        "分類",
        "住所",
        "電話番号",
        "FAX番号",
        "営業時間",
        "定休日",
        "アクセス、行き方",
        "駐車場",
        "その他のサービス",
        "特記事項",
        "コメント",
        "更新日",
        "ページURL",
    };
    CsvFields header;
    for (std::size_t column = 0; column < header.size(); ++column)
        header[column] = kNames[column];
    return CsvLine(header);
}

}  // namespace

std::vector<std::string> ExpectedSpotIds(const SiteModel& model, std::string_view query) {
    // The query is appended directly, so it must be empty or start with "&" to stay apart from the
    // utf8 parameter. An unknown code is parsed to -1, for which SearchHits returns an empty list.
    const SearchQuery search =
        ParseSearchQuery("utf8=%E2%9C%93" + std::string(query) + "&commit=%E6%A4%9C%E7%B4%A2");
    const auto hits =
        search.everything ? model.AllHits() : model.SearchHits(search.prefecture, search.category);
    std::vector<std::string> ids;
    ids.reserve(hits.size());
    for (const SiteSpot* spot : hits)
        ids.push_back(spot->id);
    return ids;
}

std::optional<CsvFields> ExpectedCells(const SiteModel& model, const std::string& spotId,
                                       const std::string& siteHost) {
    const SiteSpot* spot = model.FindSpot(spotId);
    if (spot == nullptr)
        return std::nullopt;
    // front() needs at least one insurer; both the spot builder and the spreadsheet traps supply
    // one.
    const Insurer& shown = spot->insurers.front();  // the harvest reads the first insurer only
    return CsvFields{
        spot->id,
        spot->name,
        shown.nameJa,
        shown.nameEn,
        std::string(kCategoryItems[static_cast<std::size_t>(spot->category)]),
        spot->address,
        spot->tel,
        spot->fax.value_or(""),
        spot->hours,
        spot->holidays,
        spot->access,
        spot->parking.value_or(""),
        spot->services,
        spot->notes,
        Comment(*spot),
        spot->updated,
        "http://" + siteHost + "/spot/" + spot->id,
    };
}

std::optional<CsvFields> ExpectedFields(const SiteModel& model, const std::string& spotId,
                                        const std::string& siteHost) {
    std::optional<CsvFields> fields = ExpectedCells(model, spotId, siteHost);
    if (fields) {
        for (std::string& field : *fields)
            field = Utf8ToCp932(field);
    }
    return fields;
}

std::string CsvLine(const CsvFields& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // The separator belongs to the opening quote, so no comma trails: the fields a"b and c
        // become "a""b","c".
        line += i == 0 ? "\"" : ",\"";
        for (char c : fields[i]) {
            if (c == '"')
                line += '"';
            line += c;
        }
        line += '"';
    }
    return line + "\r\n";
}

std::string ExpectedHeaderLine() {
    return Utf8ToCp932(HeaderLineUtf8());
}

std::string ExpectedCellsCsv(const SiteModel& model, const std::vector<std::string>& spotIds,
                             const std::string& siteHost) {
    std::string csv = HeaderLineUtf8();
    // Each id must be one the model holds, because the optional is dereferenced without a test.
    for (const std::string& id : spotIds)
        csv += CsvLine(*ExpectedCells(model, id, siteHost));
    return csv;
}

}  // namespace kestrova::testsite
