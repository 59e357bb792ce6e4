#include "testsite/expected_rows.h"

#include "common/cp932.h"
#include "site/item_lists.h"
#include "testsite/site_pages.h"

namespace kestrova::testsite {
namespace {

// A field as the engine keeps it: the page's UTF-8 text in CP932.
std::string Field(std::string_view text) {
    return Utf8ToCp932(text);
}

std::string Comment(const SiteSpot& spot) {
    std::string text;  // the page's <br> between the lines is a tag: it leaves nothing
    for (const std::string& line : spot.commentLines)
        text += line;
    return text;
}

}  // namespace

std::vector<std::string> ExpectedSpotIds(const SiteModel& model, std::string_view query) {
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

std::optional<CsvFields> ExpectedFields(const SiteModel& model, const std::string& spotId,
                                        const std::string& siteHost) {
    const SiteSpot* spot = model.FindSpot(spotId);
    if (spot == nullptr)
        return std::nullopt;
    const Insurer& shown = spot->insurers.front();  // the harvest reads the first insurer only
    return CsvFields{
        spot->id,
        Field(spot->name),
        Field(shown.nameJa),
        Field(shown.nameEn),
        Field(kCategoryItems[static_cast<std::size_t>(spot->category)]),
        Field(spot->address),
        Field(spot->tel),
        spot->fax ? Field(*spot->fax) : std::string(),
        Field(spot->hours),
        Field(spot->holidays),
        Field(spot->access),
        spot->parking ? Field(*spot->parking) : std::string(),
        Field(spot->services),
        Field(spot->notes),
        Field(Comment(*spot)),
        Field(spot->updated),
        "http://" + siteHost + "/spot/" + spot->id,
    };
}

std::string CsvLine(const CsvFields& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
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

// Written out here rather than taken from the engine: the tests compare the engine with it.
std::string ExpectedHeaderLine() {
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
        header[column] = Utf8ToCp932(kNames[column]);
    return CsvLine(header);
}

}  // namespace kestrova::testsite
