// The simulated site's pages, rendered from its model as UTF-8 HTML.
#pragma once

#include <string>
#include <string_view>

#include "testsite/site_model.h"

namespace kestrova::testsite {

struct PageAnswer {
    int status = 200;
    std::string body;
};

// The search a query asks for (the raw text after "?"): everything, when it names neither a
// prefecture nor a category; else one prefecture × category, -1 for a code the site lacks.
struct SearchQuery {
    bool everything = false;
    int prefecture = -1;
    int category = -1;
};
SearchQuery ParseSearchQuery(std::string_view query);

// Answers a GET of `target` (path and raw query, as in the request line).
PageAnswer AnswerSiteRequest(const SiteModel& model, std::string_view target);

// A hit count as the site writes it: digits grouped by "," from 1,000 up.
std::string GroupedCount(std::size_t count);

std::string RenderSearchPage(const SiteModel& model, int prefecture, int category);
// A results page of a site that lists fewer hits than its count line states (a paged or cut
// list): the search's spots, under a count of `statedHits`.
std::string RenderShortSearchPage(const SiteModel& model, int prefecture, int category,
                                  std::size_t statedHits);
std::string RenderEverythingPage(const SiteModel& model);
std::string RenderSpotPage(const SiteSpot& spot);
std::string RenderNotFoundPage();
// What the site answers, with status 200, to every page while it is under maintenance: no count
// line, no spot link, no entry name and no labelled row.
std::string RenderMaintenancePage();
std::string RenderTopPage();

}  // namespace kestrova::testsite
