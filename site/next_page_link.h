// The next-page link of a results page that shows only part of its hits: the site's pager marks
// it with rel="next". Only a link to a later page of the same search on the same site counts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/page_lines.h"

namespace kestrova {

// The request target (path and query, e.g. "/search/spots?...&page=2") of the page's next-page
// link: the first <a> or <link> tag of the page whose rel holds the word "next" (any case, among
// others: "nofollow next"), when its href, "&amp;" read as "&", is "/search/spots?..." or
// "http://" + siteHost + "/search/spots?...". Nothing when there is no such tag, or the first
// one leads elsewhere (another host, another path): numbered links and a 次へ link without rel
// are no pager. A tag is read on its own line.
std::optional<std::string> NextPageTarget(const PageLines& page, std::string_view siteHost);

}  // namespace kestrova
