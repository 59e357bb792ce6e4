/*
 * Builds the address of a search results page and reads the hit count and the spot links out of
 * its lines. SearchUrl appends a query in the form BuildQuery returns, leading ampersand included.
 * Both parsers cut their results from CP932 text by byte positions that start at 1, where 0 means
 * not found.
 */
#include "fetch/search_page.h"

#include <array>

#include "common/cp932.h"
#include "common/page_text.h"
#include "fetch/trimmed_view.h"

namespace kestrova {
namespace {

// Positions match the category list; there is no code "07".
constexpr std::array<std::string_view, 9> kCategoryCodes = {"01", "02", "03", "04", "05",
                                                            "06", "08", "09", "99"};

// Converted once, on the first call. It has to be CP932 because ParseHitCount looks for it in
// CP932 text.
const std::string& HitsUnit() {
    static const std::string unit = Utf8ToCp932("件");
    return unit;
}

}  // namespace

// Position 6 gives "08"; a position outside the list gives an empty code.
std::string CategoryCode(std::int32_t index) {
    if (index < 0 || index >= static_cast<std::int32_t>(kCategoryCodes.size()))
        return {};
    return std::string(kCategoryCodes[static_cast<std::size_t>(index)]);
}

std::string BuildQuery(std::int32_t areaIndex, std::int32_t categoryIndex) {
    return "&pref_code=" + IntText(areaIndex + 1, 2) +
           "&category_code=" + CategoryCode(categoryIndex);
}

std::string SearchUrl(std::string_view siteHost, std::string_view query) {
    std::string url = "http://";
    url += siteHost;
    url += "/search/spots?utf8=%E2%9C%93";
    url += query;
    url += "&commit=%E6%A4%9C%E7%B4%A2";
    return url;
}

std::int32_t ParseHitCount(const PageLines& page, const StopCheck& stopRequested) {
    for (std::int32_t i = 0; i < page.Count(); ++i) {
        // The site puts the count on an h3 line without attributes: "<h3>1,234件...".
        const std::string_view line = TrimmedView(page.Line(i));
        if (HeadIs(line, 2, "h3>")) {
            const std::string text = TrimBlanks(StripTags(Utf8ToCp932(line)));
            const std::int32_t unit = TextPos(HitsUnit(), text);
            // In "1,234件" the unit is at 6, so 5 bytes are kept, the comma goes and the result is
            // 1234. An h3 line without the unit is passed over.
            if (unit > 0)
                return ParseIntOr(ReplaceAllNoCase(CopyText(text, 1, unit - 1), ",", ""), 0);
        }
        // A stop gives 0, the same as a page without a count.
        if (stopRequested())
            break;
    }
    return 0;
}

std::optional<std::string> SpotPathOfLink(std::string_view rawLine) {
    const std::string_view line = TrimmedView(rawLine);
    if (!HeadIs(line, 1, "<a ") || TextPos("/spot/", rawLine) == 0)
        return std::nullopt;
    // The path runs from the line's first slash to the next double quote.
    const std::string text = Utf8ToCp932(line);
    const std::int32_t slash = TextPos("/", text);
    if (slash == 0)
        return std::nullopt;
    const std::string afterSlash =
        CopyText(text, slash + 1, static_cast<std::int32_t>(text.size()) - slash);
    // For href="/spot/12345" the quote is at 11 in the text after the slash, so 10 bytes are
    // returned: spot/12345, without its leading slash.
    const std::int32_t quote = TextPos("\"", afterSlash);
    if (quote == 0)
        return std::nullopt;
    return CopyText(afterSlash, 1, quote - 1);
}

}  // namespace kestrova
