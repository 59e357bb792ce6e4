#include "testsite/expected_rows.h"

#include "common/cp932.h"
#include "fetch/item_lists.h"
#include "testsite/site_pages.h"

namespace kestrova::testsite {
namespace {

// A field as the engine keeps it: the page's UTF-8 text in CP932.
std::string Field(std::string_view text) {
    return Utf8ToCp932(text);
}

std::string Comment(const SiteEntry& entry) {
    std::string text;  // the page's <br> between the lines is a tag: it leaves nothing
    for (const std::string& line : entry.commentLines)
        text += line;
    return text;
}

}  // namespace

std::vector<std::string> ExpectedSpotIds(const SiteModel& model, std::string_view query) {
    const SearchQuery search =
        ParseSearchQuery("utf8=%E2%9C%93" + std::string(query) + "&commit=%E6%A4%9C%E7%B4%A2");
    const auto hits =
        search.everything ? model.AllHits() : model.SearchHits(search.area, search.category);
    std::vector<std::string> ids;
    ids.reserve(hits.size());
    for (const SiteEntry* entry : hits)
        ids.push_back(entry->id);
    return ids;
}

std::optional<CsvFields> ExpectedFields(const SiteModel& model, const std::string& spotId,
                                        const std::string& siteHost) {
    const SiteEntry* entry = model.FindEntry(spotId);
    if (entry == nullptr)
        return std::nullopt;
    const Insurer& shown = entry->insurers.front();  // the harvest reads the first insurer only
    return CsvFields{
        entry->id,
        Field(entry->name),
        Field(shown.nameJa),
        Field(shown.nameEn),
        Field(kCategoryItems[static_cast<std::size_t>(entry->category)]),
        Field(entry->address),
        Field(entry->tel),
        entry->fax ? Field(*entry->fax) : std::string(),
        Field(entry->hours),
        Field(entry->holidays),
        Field(entry->access),
        entry->parking ? Field(*entry->parking) : std::string(),
        Field(entry->services),
        Field(entry->notes),
        Field(Comment(*entry)),
        Field(entry->updated),
        "http://" + siteHost + "/spot/" + entry->id,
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
