/*
 * Turns a request target into a status and a page, with no state of its own and the model only
 * read. AnswerSiteRequest splits the target at "?", chooses the page by the path, and for a search
 * passes the parsed codes, the page number and the target without its page parameter to the
 * renderer. ParseSearchQuery is also what the expected rows use, so a change in how codes are read
 * moves both sides together.
 */
#include <map>
#include <string>
#include <string_view>

#include "testsite/site_pages.h"

namespace kestrova::testsite {
namespace {

// The query's parameters, undecoded (the site's own codes are plain digits).
std::map<std::string, std::string, std::less<>> QueryParameters(std::string_view query) {
    // The transparent comparator std::less<> lets find take a string_view without building a
    // string.
    std::map<std::string, std::string, std::less<>> parameters;
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        const std::size_t eq = pair.find('=');
        // emplace keeps the first value when a name is repeated, and a name without "=" gets an
        // empty value: "a=1&b&a=2" gives a = "1" and b = "".
        parameters.emplace(std::string(pair.substr(0, eq)),
                           eq == std::string_view::npos ? "" : std::string(pair.substr(eq + 1)));
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
    }
    return parameters;
}

// "01".."47" to 0..46, anything else to -1.
int PrefectureIndex(std::string_view code) {
    // The length is tested first, so both characters exist before they are read.
    if (code.size() != 2 || code[0] < '0' || code[0] > '9' || code[1] < '0' || code[1] > '9')
        return -1;
    const int number = (code[0] - '0') * 10 + (code[1] - '0');
    return number >= 1 && number <= 47 ? number - 1 : -1;
}

int CategoryIndex(std::string_view code) {
    // The codes have gaps ("06" is followed by "08"), so the index is looked up rather than
    // computed: "08" gives 6, "07" gives -1.
    for (int i = 0; i < 9; ++i) {
        if (SiteCategoryCode(i) == code)
            return i;
    }
    return -1;
}

// The page a results page request asks for: its "page" parameter, 1 without one.
int PageNumber(std::string_view query) {
    const auto parameters = QueryParameters(query);
    const auto found = parameters.find("page");
    // At most six digits reach stoi, so it can neither throw nor overflow; a malformed number
    // counts as page 1.
    if (found == parameters.end() || found->second.empty() || found->second.size() > 6 ||
        found->second.find_first_not_of("0123456789") != std::string::npos)
        return 1;
    return std::stoi(found->second);
}

// The search's first page: the request's target without its "&page=N" parameter.
std::string FirstPageTarget(std::string_view target) {
    std::string first(target);
    const std::size_t at = first.find("&page=");
    if (at != std::string::npos)
        first.erase(at, first.find('&', at + 1) - at);
    return first;
}

}  // namespace

SearchQuery ParseSearchQuery(std::string_view query) {
    const auto parameters = QueryParameters(query);
    const auto value = [&parameters](std::string_view name) {
        const auto found = parameters.find(name);
        return found == parameters.end() ? std::string() : found->second;
    };
    const std::string pref = value("pref_code");
    const std::string category = value("category_code");
    if (pref.empty() && category.empty())  // the form's "any" choices are empty values
        return {true, -1, -1};
    // If only one code is given, the empty one becomes -1 and the search lists nothing:
    // pref_code=13 alone gives {false, 12, -1}.
    return {false, PrefectureIndex(pref), CategoryIndex(category)};
}

PageAnswer AnswerSiteRequest(const SiteModel& model, std::string_view target) {
    const std::size_t question = target.find('?');
    const std::string_view path = target.substr(0, question);
    const std::string_view query =
        question == std::string_view::npos ? std::string_view{} : target.substr(question + 1);
    if (path == "/")
        return {200, RenderTopPage()};
    if (path == "/search/spots") {
        const SearchQuery search = ParseSearchQuery(query);
        const ResultsPaging paging{PageNumber(query), FirstPageTarget(target)};
        // The status is 200 even when the codes are unknown, as the search path is valid whatever
        // it finds.
        return {200, search.everything
                         ? RenderEverythingPage(model, paging)
                         : RenderSearchPage(model, search.prefecture, search.category, paging)};
    }
    constexpr std::string_view kSpotPrefix = "/spot/";
    if (path.substr(0, kSpotPrefix.size()) == kSpotPrefix) {
        // An id the model lacks falls through to the 404 below.
        if (const SiteSpot* spot = model.FindSpot(std::string(path.substr(kSpotPrefix.size()))))
            return {200, RenderSpotPage(*spot)};
    }
    return {404, RenderNotFoundPage()};
}

}  // namespace kestrova::testsite
