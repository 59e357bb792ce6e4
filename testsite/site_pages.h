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

// Which of a search's results pages to render, and the target its pager links to (the first
// page's path and query; empty: the one the site's form makes).
struct ResultsPaging {
    int page = 1;
    std::string searchTarget;
};

// The search's first page's target as the site's form makes it.
std::string SearchTarget(int prefecture, int category);

// A search's results page (of the model's page size; with its pager trap).
std::string RenderSearchPage(const SiteModel& model, int prefecture, int category,
                             const ResultsPaging& paging = {});
// A results page of a site that lists fewer hits than its count line states (a cut list): all
// the search's spots on one page without a pager, under a count of `statedHits`.
std::string RenderShortSearchPage(const SiteModel& model, int prefecture, int category,
                                  std::size_t statedHits);
std::string RenderEverythingPage(const SiteModel& model, const ResultsPaging& paging = {});
std::string RenderSpotPage(const SiteSpot& spot);
std::string RenderNotFoundPage();
// What the site answers, with status 200, to every page while it is under maintenance: no count
// line, no spot link, no entry name and no labelled row.
std::string RenderMaintenancePage();
std::string RenderTopPage();

}  // namespace kestrova::testsite
