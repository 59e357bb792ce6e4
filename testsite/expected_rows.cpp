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

}  // namespace kestrova::testsite
