// A page of the site that arrived but held less than its kind should: a search whose results
// pages (its first, and the later ones its pager leads to) hold fewer spot links than the hits
// the first states, or a spot page with neither a name line nor any labelled
// row. The run goes on as before (it takes the links there are; the spot keeps its row) and tells
// it, so that a changed site does not go unnoticed.
#pragma once

#include <cstdint>
#include <string>

#include "run/page_failure.h"

namespace kestrova {

struct ShortPage {
    std::string url;
    PageKind kind = PageKind::Search;  // Spot: not an entry page
    std::int32_t statedHits = 0;       // Search: the hit count the page states
    std::int32_t spotLinks = 0;        // Search: the spot links it has, all taken
    std::int32_t resultsPages = 1;     // Search: the results pages read, its later ones too

    std::int32_t MissingSpots() const { return statedHits - spotLinks; }
};

}  // namespace kestrova
