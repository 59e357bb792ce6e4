// The site's search results page: the query for a selection, the hit count and the spot links.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/page_lines.h"
#include "common/stop_check.h"

namespace kestrova {

// The site's code of the category at `index` of the category list ("01".."06", "08", "09",
// "99"); empty for an index outside the list.
std::string CategoryCode(std::int32_t index);

// "&pref_code=NN&category_code=CC" for list positions of a prefecture and a category.
std::string BuildQuery(std::int32_t areaIndex, std::int32_t categoryIndex);

// The search page's URL for a query (the empty query searches the whole site).
std::string SearchUrl(std::string_view siteHost, std::string_view query);

// The number of hits the page reports on its h3 count line, 0 when none parses. The stop check
// is polled between lines.
std::int32_t ParseHitCount(const PageLines& page, const StopCheck& stopRequested);

// The spot path (CP932, e.g. "spot/12345") a raw page line links to, or nothing when the line
// is not a spot link.
std::optional<std::string> SpotPathOfLink(std::string_view rawLine);

}  // namespace kestrova
