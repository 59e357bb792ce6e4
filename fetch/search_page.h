// The site's search results page: the hit count and the spot links.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/page_lines.h"
#include "common/stop_check.h"

namespace kestrova {

// The number of hits the page reports on its h3 count line, 0 when none parses. The stop check
// is polled between lines.
std::int32_t ParseHitCount(const PageLines& page, const StopCheck& stopRequested);

// The spot path (CP932, e.g. "spot/12345") a raw page line links to, or nothing when the line
// is not a spot link.
std::optional<std::string> SpotPathOfLink(std::string_view rawLine);

}  // namespace kestrova
