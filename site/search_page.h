// The site's search results page: the hit count and the spot links.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/page_lines.h"
#include "common/stop_check.h"

namespace kestrova {

// The number of hits the page states on its h3 count line, the first h3 line with "件"; a count
// that does not parse reads as 0. Nothing when the page has no count line: it is not a results
// page (a maintenance page, a page of a changed site), or a stop ended the scan (polled between
// lines).
std::optional<std::int32_t> ParseHitCount(const PageLines& page, const StopCheck& stopRequested);

// The number of spot links on the page, counted up to `limit`.
std::int32_t CountSpotLinks(const PageLines& page, std::int32_t limit);

// The spot path (CP932, e.g. "spot/12345") a raw page line links to, or nothing when the line
// is not a spot link.
std::optional<std::string> SpotPathOfLink(std::string_view rawLine);

}  // namespace kestrova
