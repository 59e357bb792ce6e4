// The simulated directory site's content: deterministic fictional spots for every
// prefecture and category. Pages are rendered from it, and the rows a harvest must give are
// derived from it, so both always agree. A few spots carry what real pages carry; the first
// five hits of 北海道 × 代理店 carry one each, in this order: "&amp;" in the name, an emoji in
// the comment, double quotes in the comment, a name ending in an ideographic space, no FAX
// and no 駐車場 row. Two of its last three hits (ids "0012" and "12345678901234567890") hold
// texts a spreadsheet guessing types would change: leading zeros, "=1+2", "2024年05月12日",
// "9:00"...; the last (id "0330") holds characters CP932 lacks: 有限会社森鷗外𠮷田保険事務所.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace kestrova::testsite {

// Texts are UTF-8 HTML text content exactly as the page shows it ("&amp;" stays as is).
struct Insurer {
    std::string nameJa;
    std::string nameEn;
};

struct SiteSpot {
    std::string id;      // the digits after "/spot/"
    int prefecture = 0;  // prefecture index 0..46 (北海道 = 0)
    int category = 0;    // category index 0..8 in the selection list's order
    std::string name;
    std::vector<Insurer> insurers;  // at least one; the page lists them in this order
    std::string address;
    std::string tel;                      // without the "TEL " the page puts before it
    std::optional<std::string> fax;       // no FAX row when absent
    std::optional<std::string> homepage;  // a row whose label harvests ignore
    std::string hours;
    std::string holidays;
    std::string access;
    std::optional<std::string> parking;  // no 駐車場 row when absent
    std::string services;
    std::string notes;
    std::vector<std::string> commentLines;  // the page joins them with <br>
    std::string updated;
};

// A pager in bad order, as a harvest may meet one.
enum class PagerTrap {
    None,
    CountAboveLinks,   // the count line states 5 hits more than the pages list
    LoopsToFirstPage,  // the second page's next-page link leads back to the first page
    NextOnOtherHost,   // the next-page link names another host
    NofollowNext,      // the next-page link's rel is "nofollow next" (a pager all the same)
};

struct SiteOptions {
    std::uint64_t seed = 20261216;
    int maxHitsPerSearch = 40;  // each prefecture × category search has 0..max hits (北海道 ×
                                // 代理店: and the two spots of spreadsheet traps)
    bool spreadsheetTraps = true;
    // A results page shows this many hits; later pages are at the search's target plus
    // "&page=N", with numbered links and a rel="next" link. 0: every hit on one page.
    int pageSize = 10;
    PagerTrap pagerTrap = PagerTrap::None;
};

class SiteModel {
  public:
    explicit SiteModel(const SiteOptions& options = {});

    // What the model was made from: the same options make the same model anywhere.
    const SiteOptions& Options() const { return options_; }

    // Every spot, in prefecture, category, page order.
    const std::vector<SiteSpot>& Entries() const { return entries_; }
    const SiteSpot* FindSpot(const std::string& id) const;

    // The spots one search lists, in page order; prefectures and categories are list indexes.
    std::vector<const SiteSpot*> SearchHits(int prefecture, int category) const;
    // The spots the search over the whole site lists, in page order.
    std::vector<const SiteSpot*> AllHits() const;

  private:
    SiteOptions options_;
    std::vector<SiteSpot> entries_;
    std::vector<std::size_t> pairStart_;  // first spot of each search, plus the end
    std::unordered_map<std::string, std::size_t> byId_;
    std::vector<std::size_t> allOrder_;
};

// The one model the demo site and the default test server serve (built once, thread-safely).
const SiteModel& DefaultSiteModel();

// The site's code of a category list index ("01" ... "99"), empty outside 0..8.
std::string SiteCategoryCode(int category);

}  // namespace kestrova::testsite
