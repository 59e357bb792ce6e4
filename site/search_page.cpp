#include "site/search_page.h"

#include "common/cp932.h"
#include "common/page_text.h"
#include "site/trimmed_view.h"

namespace kestrova {
namespace {

const std::string& HitsUnit() {
    static const std::string unit = Utf8ToCp932("件");
    return unit;
}

}  // namespace

std::optional<std::int32_t> ParseHitCount(const PageLines& page, const StopCheck& stopRequested) {
    for (std::int32_t i = 0; i < page.Count(); ++i) {
        // The site puts the count on an h3 line without attributes: "<h3>1,234件...".
        const std::string_view line = TrimmedView(page.Line(i));
        if (HeadIs(line, 2, "h3>")) {
            const std::string text = TrimBlanks(StripTags(Utf8ToCp932(line)));
            const std::int32_t unit = TextPos(HitsUnit(), text);
            if (unit > 0)
                return ParseIntOr(ReplaceAllNoCase(CopyText(text, 1, unit - 1), ",", ""), 0);
        }
        if (stopRequested())
            break;
    }
    return std::nullopt;
}

std::int32_t CountSpotLinks(const PageLines& page, std::int32_t limit) {
    std::int32_t links = 0;
    for (std::int32_t i = 0; i < page.Count() && links < limit; ++i) {
        if (SpotPathOfLink(page.Line(i)))
            ++links;
    }
    return links;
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
    const std::int32_t quote = TextPos("\"", afterSlash);
    if (quote == 0)
        return std::nullopt;
    return CopyText(afterSlash, 1, quote - 1);
}

}  // namespace kestrova
