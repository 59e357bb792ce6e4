/*
 * Renders the simulated site's HTML pages as strings, from the site model or from a single spot.
 * Each renderer fills one Html buffer from top to bottom: Head opens the document, the page's own
 * sections follow, Foot closes it and Take hands the text out. For results, the hits are first cut
 * down to a HitsPage, which carries the stated count and the pager trap to the parts that print
 * them. Nothing is kept between calls, so equal arguments give equal pages. Spot texts go in
 * unescaped, because the model already holds them as HTML text content.
 */
#include "testsite/site_pages.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "site/item_lists.h"

namespace kestrova::testsite {
namespace {

constexpr std::string_view kSiteName = "保険代理店・窓口検索";

// Builds a page line by line with two-space indentation, as the site's templates do.
class Html {
  public:
    // Returns the builder itself, so calls chain and run from left to right. The text is written
    // as it stands, so callers pass finished markup; depth 2 puts four spaces before it.
    Html& Line(int depth, std::string_view text) {
        text_.append(static_cast<std::size_t>(depth) * 2, ' ');
        text_.append(text);
        text_.push_back('\n');
        return *this;
    }
    // Moves the text out of the builder, so this must be the last call on it.
    std::string Take() { return std::move(text_); }

  private:
    std::string text_;
};

// Leaves the body element open for the page's sections; Foot closes it, so a renderer that calls
// one must call the other.
void Head(Html& html, std::string_view title, std::string_view bodyClass) {
    html.Line(0, "<!DOCTYPE html>").Line(0, "<html lang=\"ja\">").Line(0, "<head>");
    html.Line(1, "<meta charset=\"utf-8\">");
    html.Line(1, "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">");
    html.Line(1, "<title>" + std::string(title) + " | " + std::string(kSiteName) + "</title>");
    html.Line(1, "<link rel=\"stylesheet\" href=\"/assets/application.css\" media=\"all\">");
    html.Line(1, "<script src=\"/assets/application.js\" defer></script>");
    html.Line(0, "</head>");
    html.Line(0, "<body class=\"" + std::string(bodyClass) + "\">");
    html.Line(1, "<header class=\"site-header\">");
    html.Line(2, "<a href=\"/\" class=\"site-logo\">" + std::string(kSiteName) + "</a>");
    html.Line(2, "<nav class=\"global-nav\">").Line(3, "<ul>");
    html.Line(4, "<li><a href=\"/\">トップ</a></li>");
    // The same target SearchTarget(-1, -1) makes, with its ampersand already written as an entity.
    // Change both together, or the menu opens the whole-site search under another address than its
    // pager uses.
    html.Line(4,
              "<li><a href=\"/search/spots?utf8=%E2%9C%93&amp;commit=%E6%A4%9C%E7%B4%A2\">"
              "全国の窓口</a></li>");
    html.Line(4, "<li><a href=\"/guide\">ご利用ガイド</a></li>");
    html.Line(4, "<li><a href=\"/faq\">よくあるご質問</a></li>");
    html.Line(3, "</ul>").Line(2, "</nav>").Line(1, "</header>");
}

void Foot(Html& html) {
    html.Line(1, "<footer class=\"site-footer\">");
    html.Line(2, "<a href=\"/privacy\" class=\"footer-link\">個人情報保護方針</a>");
    html.Line(2, "<a href=\"/terms\" class=\"footer-link\">利用規約</a>");
    html.Line(2, "<p class=\"copyright\">&copy; 2026 " + std::string(kSiteName) + "</p>");
    html.Line(1, "</footer>").Line(0, "</body>").Line(0, "</html>");
}

std::string Option(std::string_view value, std::string_view label, bool selected) {
    return "<option value=\"" + std::string(value) + "\"" +
           (selected ? " selected=\"selected\"" : "") + ">" + std::string(label) + "</option>";
}

// An index of -1 matches no option, so nothing is marked as selected and a browser shows the empty
// first choice. The top page, the whole-site search and the answer to a bad query rely on this.
void SearchForm(Html& html, int prefecture, int category) {
    html.Line(1, "<section class=\"search-form\">");
    html.Line(2, "<h2>条件を指定して検索</h2>");
    html.Line(2, "<form action=\"/search/spots\" accept-charset=\"UTF-8\" method=\"get\">");
    html.Line(3, "<input name=\"utf8\" type=\"hidden\" value=\"&#x2713;\">");
    html.Line(3, "<select name=\"pref_code\" id=\"pref_code\">");
    html.Line(4, "<option value=\"\">都道府県を選択</option>");
    for (std::size_t i = 0; i < kPrefectureItems.size(); ++i) {
        // The code is the list index plus one in two digits: index 0 gives "01", 8 gives "09", 9
        // gives "10". SearchTarget repeats this rule, so the two must change together.
        const std::string code = (i < 9 ? "0" : "") + std::to_string(i + 1);
        html.Line(4, Option(code, kPrefectureItems[i], static_cast<int>(i) == prefecture));
    }
    html.Line(3, "</select>");
    html.Line(3, "<select name=\"category_code\" id=\"category_code\">");
    html.Line(4, "<option value=\"\">分類を選択</option>");
    for (std::size_t i = 0; i < kCategoryItems.size(); ++i) {
        html.Line(4, Option(SiteCategoryCode(static_cast<int>(i)), kCategoryItems[i],
                            static_cast<int>(i) == category));
    }
    html.Line(3, "</select>");
    html.Line(3,
              "<input type=\"submit\" name=\"commit\" value=\"検索\" data-disable-with=\"検索\">");
    html.Line(2, "</form>").Line(1, "</section>");
}

// A side column a parser must pass over: h3 headings with attributes, list links to spots.
void Sidebar(Html& html, const SiteModel& model) {
    html.Line(1, "<aside class=\"sidebar\">");
    // This heading holds a number and 件 just like the real count line, and comes before it on the
    // page. Its class attribute tells them apart, since HitList writes the count in a bare h3.
    html.Line(2, "<h3 class=\"sidebar-title\">お知らせ 2件</h3>");
    html.Line(2, "<ul class=\"news\">");
    html.Line(3, "<li><a href=\"/news/12\">年末年始の窓口営業について</a></li>");
    html.Line(3, "<li><a href=\"/news/11\">システムメンテナンスのお知らせ</a></li>");
    html.Line(2, "</ul>");
    html.Line(2, "<h3 class=\"sidebar-title\">最近見た窓口</h3>");
    html.Line(2, "<ul class=\"recent\">");
    const auto& spots = model.Entries();
    // Takes the first two spots of the whole model whatever was searched, so these links may name
    // spots outside the hits or repeat some of them. The size test covers a model with fewer than
    // two spots.
    for (std::size_t i = 0; i < spots.size() && i < 2; ++i) {
        html.Line(3, "<li><a href=\"/spot/" + spots[i].id + "\">" + spots[i].name + "</a></li>");
    }
    html.Line(2, "</ul>");
    html.Line(1, "</aside>");
}

// What one results page shows of a search: its part of the hits, the count, and its pager.
struct HitsPage {
    std::vector<const SiteSpot*> hits;
    std::size_t statedHits = 0;  // a site in good order states the hits its pages list
    // The defaults describe a search that fits on one page, for which Pager writes nothing. The
    // bad-query answer and the cut list leave them untouched for that reason.
    int page = 1;
    int pages = 1;
    std::string searchTarget;  // the first page's path and query
    PagerTrap trap = PagerTrap::None;
};

// Cuts one page out of a search's full hit list. With 23 hits and a page size of 10 there are 3
// pages, and page 3 starts at index 20 and holds the last 3 hits.
HitsPage PageOfHits(const SiteModel& model, const std::vector<const SiteSpot*>& all,
                    const ResultsPaging& paging, std::string searchTarget) {
    HitsPage shown;
    const SiteOptions& options = model.Options();
    // Counted over the whole search, not over this page, so each page of a search states the same
    // number. The trap adds its 5 here and leaves the links alone.
    shown.statedHits = all.size() + (options.pagerTrap == PagerTrap::CountAboveLinks ? 5 : 0);
    shown.trap = options.pagerTrap;
    // A target given by the caller wins, so the pager's links keep the spelling of the query that
    // was really requested.
    shown.searchTarget =
        paging.searchTarget.empty() ? std::move(searchTarget) : paging.searchTarget;
    // Must come before the division below, which a page size of 0 would break. The page fields
    // keep their defaults, so no pager appears.
    if (options.pageSize <= 0) {
        shown.hits = all;
        return shown;
    }
    const auto size = static_cast<std::size_t>(options.pageSize);
    // Division rounded up: 20 hits at size 10 give (20 + 9) / 10 = 2 pages, 21 give 3. No hits
    // would give 0 pages, hence the floor of 1.
    shown.pages = std::max(1, static_cast<int>((all.size() + size - 1) / size));
    // Zero and negative numbers become page 1, but a number past the end is kept. Page 4 of 3 then
    // starts at index 30, beyond the hits, and the loop below adds nothing.
    shown.page = std::max(1, paging.page);
    const std::size_t first = static_cast<std::size_t>(shown.page - 1) * size;
    for (std::size_t i = first; i < all.size() && i < first + size; ++i)
        shown.hits.push_back(all[i]);
    return shown;
}

// A link's href as the page writes it: "&" as "&amp;".
std::string Href(std::string_view target) {
    // Replaces the ampersand and no other character, so a target must not already be escaped or
    // hold a double quote, which would end the attribute.
    std::string href;
    for (const char c : target)
        href += c == '&' ? std::string("&amp;") : std::string(1, c);
    return href;
}

std::string PageTarget(const HitsPage& shown, int page) {
    // Page 1 gets no page parameter, so a link back to it equals the address the search began
    // with. The "&" requires the search target to have a query already.
    return shown.searchTarget + (page == 1 ? "" : "&page=" + std::to_string(page));
}

std::string NextLink(const HitsPage& shown) {
    // The regular target is built first and the traps then alter it. They touch this link alone;
    // the previous link and the numbered ones stay correct.
    std::string target = PageTarget(shown, shown.page + 1);
    std::string rel = "next";
    // Page 1 still links to page 2, so a client walks one step before it is led back: 1, 2, 1, 2
    // and so on.
    if (shown.trap == PagerTrap::LoopsToFirstPage && shown.page == 2)
        target = PageTarget(shown, 1);
    else if (shown.trap == PagerTrap::NextOnOtherHost)
        target = "http://www.example.com" + target;
    else if (shown.trap == PagerTrap::NofollowNext)
        rel = "nofollow next";
    return "<li class=\"next\"><a href=\"" + Href(target) + "\" rel=\"" + rel + "\">次へ</a></li>";
}

// Numbered links, and rel="prev" and rel="next" links around them.
void Pager(Html& html, const HitsPage& shown) {
    // The next-page traps live in the pager, so they show only in searches of two or more pages.
    if (shown.pages <= 1)
        return;
    html.Line(2, "<nav class=\"pagination\">").Line(3, "<ul>");
    if (shown.page > 1)
        html.Line(4, "<li class=\"prev\"><a href=\"" + Href(PageTarget(shown, shown.page - 1)) +
                         "\" rel=\"prev\">前へ</a></li>");
    for (int page = 1; page <= shown.pages; ++page) {
        const std::string number = std::to_string(page);
        html.Line(4, page == shown.page ? "<li class=\"current\"><span>" + number + "</span></li>"
                                        : "<li><a href=\"" + Href(PageTarget(shown, page)) + "\">" +
                                              number + "</a></li>");
    }
    // With exactly two pages, page 2 is the last and would normally have no next link. This
    // condition writes one all the same, or the loop could not close.
    const bool loopsBack = shown.trap == PagerTrap::LoopsToFirstPage && shown.page == 2;
    if (shown.page < shown.pages || loopsBack)
        html.Line(4, NextLink(shown));
    html.Line(3, "</ul>").Line(2, "</nav>");
}

void HitList(Html& html, const HitsPage& shown) {
    const std::vector<const SiteSpot*>& hits = shown.hits;
    // The count line is written even when the page has no hits. A page number past the end
    // therefore gives the search's full count, the no-result text and no pager.
    html.Line(2, "<h3>" + GroupedCount(shown.statedHits) + "件の代理店が見つかりました</h3>");
    if (hits.empty()) {
        html.Line(2, "<p class=\"no-result\">条件に一致する窓口は見つかりませんでした。</p>");
        return;
    }
    html.Line(2, "<ul class=\"spot-list\">");
    for (const SiteSpot* spot : hits) {
        html.Line(3, "<li class=\"spot-card\">");
        html.Line(4, "<a href=\"/spot/" + spot->id + "\" class=\"spot-card__link\">" + spot->name +
                         "</a>");
        html.Line(4, "<p class=\"spot-card__address\">" + spot->address + "</p>");
        html.Line(4, "<p class=\"spot-card__tel\">TEL " + spot->tel + "</p>");
        html.Line(3, "</li>");
    }
    html.Line(2, "</ul>");
    Pager(html, shown);
}

// The prefecture and category serve just to preselect the form's options; the hits come ready in
// `shown`, and -1 for both is valid here.
std::string ResultsPage(const SiteModel& model, int prefecture, int category,
                        std::string_view where, const HitsPage& shown) {
    Html html;
    Head(html, std::string(where) + "の検索結果", "search");
    SearchForm(html, prefecture, category);
    Sidebar(html, model);
    html.Line(1, "<main class=\"results\">");
    // A bare h3 without a number, placed ahead of the count line. A reader that takes the first h3
    // lacking attributes for the count would stop at this one.
    html.Line(2, "<h3>検索結果</h3>");
    html.Line(2, "<p class=\"conditions\">" + std::string(where) + "</p>");
    html.Line(2, "<a href=\"/spots/map\" class=\"btn btn-map\">地図で探す</a>");
    HitList(html, shown);
    html.Line(1, "</main>");
    Foot(html);
    return html.Take();
}

// One table row: the label line, and the value line two below it.
void Row(Html& html, std::string_view label, std::string_view value) {
    html.Line(3, "<tr>");
    html.Line(4, "<th>" + std::string(label) + "</th>");
    html.Line(4, "<td>");
    html.Line(5, value);
    html.Line(4, "</td>");
    html.Line(3, "</tr>");
}

void InsurerRow(Html& html, const SiteSpot& spot) {
    html.Line(3, "<tr>");
    html.Line(4, "<th>保険会社名/分類</th>");
    html.Line(4, "<td>");
    html.Line(5, "<ul class=\"company-list\">");
    // An insurer has no category of its own in the model, so each item repeats the spot's. The
    // category must be a valid index into the list, as nothing checks it here.
    for (const Insurer& insurer : spot.insurers) {
        html.Line(6, "<li>");
        html.Line(7, "<p class=\"company-ja\">" + insurer.nameJa + "</p>");
        html.Line(7, "<p class=\"company-en\">" + insurer.nameEn + "</p>");
        html.Line(7, "<p class=\"category\">" +
                         std::string(kCategoryItems[static_cast<std::size_t>(spot.category)]) +
                         "</p>");
        html.Line(6, "</li>");
    }
    html.Line(5, "</ul>");
    html.Line(4, "</td>");
    html.Line(3, "</tr>");
}

std::string JoinedComment(const SiteSpot& spot) {
    std::string text;
    // The break goes before a line once some text exists: "a", "", "b" become a, two breaks, b.
    // Empty lines at the start add no break, since the text is still empty then.
    for (const std::string& line : spot.commentLines)
        text += (text.empty() ? "" : "<br>") + line;
    return text;
}

void SpotTable(Html& html, const SiteSpot& spot) {
    html.Line(2, "<table class=\"spot-table\">");
    InsurerRow(html, spot);
    Row(html, "住所", spot.address);
    Row(html, "電話番号", "TEL " + spot.tel);
    // An absent value drops the whole row rather than leaving an empty cell, so later rows move up
    // and a reader must find rows by label, not by position.
    if (spot.fax)
        Row(html, "FAX", "FAX " + *spot.fax);
    if (spot.homepage)
        Row(html, "ホームページ",
            "<a href=\"" + *spot.homepage + "\" target=\"_blank\">" + *spot.homepage + "</a>");
    Row(html, "営業時間", spot.hours);
    Row(html, "定休日", spot.holidays);
    Row(html, "アクセス、行き方", spot.access);
    if (spot.parking)
        Row(html, "駐車場", *spot.parking);
    Row(html, "その他のサービス", spot.services);
    Row(html, "特記事項", spot.notes);
    Row(html, "コメント", JoinedComment(spot));
    Row(html, "更新日", spot.updated);
    html.Line(2, "</table>");
}

// Below the spot: the insurer's contact desk, in rows labelled like the spot's own.
void ContactTable(Html& html, const SiteSpot& spot) {
    // Needs at least one insurer, which the model promises; front() of an empty list is undefined.
    html.Line(2, "<h2>" + spot.insurers.front().nameJa + " お問い合わせ窓口</h2>");
    html.Line(2, "<table class=\"contact-table\">");
    // The labels 住所 and 電話番号 appear a second time on the page here. A reader must keep to the
    // first table, or the desk's address and number would overwrite the spot's.
    Row(html, "住所", "東京都千代田区大手町1丁目1-1");
    Row(html, "電話番号", "TEL 0120-000-000");
    html.Line(2, "</table>");
}

}  // namespace

std::string GroupedCount(std::size_t count) {
    std::string digits = std::to_string(count);
    // Inserts from the right, so the positions still to come do not shift: "1234567" becomes
    // "1234,567" at 4, then "1,234,567" at 1. The signed index lets short numbers fall to zero or
    // below, which ends the loop: "999" starts at 0 and stays as it is.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), ",");
    return digits;
}

std::string SearchTarget(int prefecture, int category) {
    std::string target = "/search/spots?utf8=%E2%9C%93";
    // The codes are left out only when both indexes are negative, which is the whole-site search.
    // Prefecture 0 with category 0 gives pref_code=01 and category_code=01, in the order the form
    // lists its fields.
    if (prefecture >= 0 || category >= 0)
        target += "&pref_code=" + std::string(prefecture < 9 ? "0" : "") +
                  std::to_string(prefecture + 1) + "&category_code=" + SiteCategoryCode(category);
    return target + "&commit=%E6%A4%9C%E7%B4%A2";
}

std::string RenderSearchPage(const SiteModel& model, int prefecture, int category,
                             const ResultsPaging& paging) {
    // Both indexes are tested before they reach the item lists or the model. The upper bounds come
    // from the lists themselves, so longer lists need no change here.
    const bool known = prefecture >= 0 && prefecture < static_cast<int>(kPrefectureItems.size()) &&
                       category >= 0 && category < static_cast<int>(kCategoryItems.size());
    if (!known) {  // the site answers a query it does not understand with no hits
        // A fresh HitsPage states 0 hits and one page, so the reader gets the usual layout with a
        // count line of 0件, not an error page.
        HitsPage nothing;
        return ResultsPage(model, -1, -1, "条件の指定に誤りがあります", nothing);
    }
    const std::string where = std::string(kPrefectureItems[static_cast<std::size_t>(prefecture)]) +
                              " / " +
                              std::string(kCategoryItems[static_cast<std::size_t>(category)]);
    return ResultsPage(model, prefecture, category, where,
                       PageOfHits(model, model.SearchHits(prefecture, category), paging,
                                  SearchTarget(prefecture, category)));
}

// Indexes the item lists without a range check, unlike RenderSearchPage, so the caller must pass a
// valid prefecture and category.
std::string RenderShortSearchPage(const SiteModel& model, int prefecture, int category,
                                  std::size_t statedHits) {
    const std::string where = std::string(kPrefectureItems[static_cast<std::size_t>(prefecture)]) +
                              " / " +
                              std::string(kCategoryItems[static_cast<std::size_t>(category)]);
    // Bypasses PageOfHits, so neither the model's page size nor its pager trap applies. With 12
    // spots and a stated count of 40, the page lists 12 under 40件.
    HitsPage cut;
    cut.hits = model.SearchHits(prefecture, category);
    cut.statedHits = statedHits;
    return ResultsPage(model, prefecture, category, where, cut);
}

std::string RenderEverythingPage(const SiteModel& model, const ResultsPaging& paging) {
    return ResultsPage(model, -1, -1, "全国 / すべての分類",
                       PageOfHits(model, model.AllHits(), paging, SearchTarget(-1, -1)));
}

// The spot's prefecture must be a valid list index and its insurers must not be empty; both are
// used below without a check.
std::string RenderSpotPage(const SiteSpot& spot) {
    Html html;
    Head(html, spot.name, "spot");
    html.Line(1, "<div class=\"breadcrumb\">");
    html.Line(2, "<a href=\"/\">トップ</a> &gt; <a href=\"/search/spots\">" +
                     std::string(kPrefectureItems[static_cast<std::size_t>(spot.prefecture)]) +
                     "</a> &gt; " + spot.name);
    html.Line(1, "</div>");
    html.Line(1, "<main class=\"spot-detail\">");
    html.Line(2, "<h1 class=\"spot-name\">" + spot.name + "</h1>");
    SpotTable(html, spot);
    html.Line(2, "<div class=\"map\" data-zoom=\"16\"></div>");
    ContactTable(html, spot);
    html.Line(1, "</main>");
    Foot(html);
    return html.Take();
}

// Supplies the body alone; the 404 status has to be set by whoever answers the request.
std::string RenderNotFoundPage() {
    Html html;
    Head(html, "ページが見つかりません", "error");
    html.Line(1, "<main class=\"error\">");
    html.Line(2, "<h1>ページが見つかりません</h1>");
    html.Line(2, "<p>お探しのページは削除されたか、URLが変更された可能性があります。</p>");
    html.Line(2, "<a href=\"/\" class=\"btn\">トップへ戻る</a>");
    html.Line(1, "</main>");
    Foot(html);
    return html.Take();
}

// Leaves out Sidebar and the search parts on purpose of its contract: the sidebar alone would
// bring in spot links and a heading that resembles a count line.
std::string RenderMaintenancePage() {
    Html html;
    Head(html, "メンテナンス中", "maintenance");
    html.Line(1, "<main class=\"maintenance\">");
    // An h2, because the spot page puts the entry's name in an h1.
    html.Line(2, "<h2>ただいまメンテナンス中です</h2>");
    html.Line(2,
              "<p>ご不便をおかけしますが、しばらく時間を置いてから再度アクセスしてください。</p>");
    html.Line(1, "</main>");
    Foot(html);
    return html.Take();
}

std::string RenderTopPage() {
    Html html;
    Head(html, "トップ", "top");
    SearchForm(html, -1, -1);
    Foot(html);
    return html.Take();
}

}  // namespace kestrova::testsite
