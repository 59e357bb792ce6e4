// The site's addresses: the search page's URL with its query, a later results page's, and a
// spot page's URL.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrova {

// The site's code of the category at `index` of the category list ("01".."06", "08", "09",
// "99"); empty for an index outside the list.
std::string CategoryCode(std::int32_t index);

// The site's code of the prefecture at `index` of the prefecture list: two digits, "01".."47".
std::string PrefectureCode(std::int32_t index);

// "&pref_code=NN&category_code=CC" for list positions of a prefecture and a category.
std::string BuildQuery(std::int32_t prefectureIndex, std::int32_t categoryIndex);

// The search page's URL for a query (the empty query searches the whole site).
std::string SearchUrl(std::string_view siteHost, std::string_view query);

// The URL of a request target of the site (a path and query: "/search/spots?...&page=2").
std::string TargetUrl(std::string_view siteHost, std::string_view target);

// A spot page's URL for the spot path a results page links to (e.g. "spot/12345").
std::string SpotUrl(std::string_view siteHost, std::string_view spotPath);

}  // namespace kestrova
