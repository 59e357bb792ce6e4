// The simulated site: its pages have the line shapes a harvest relies on, its content is
// deterministic, and the expected rows it publishes agree with what its pages show.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/cp932.h"
#include "common/page_lines.h"
#include "common/page_text.h"
#include "download/download.h"
#include "site/item_lists.h"
#include "tests/support/temp_folder.h"
#include "testsite/expected_rows.h"
#include "testsite/site_pages.h"
#include "testsite/site_server.h"

namespace kestrova::test {
namespace {

using namespace kestrova::testsite;

// Checks the simulated site from both ends: pages are fetched or rendered and parsed again by line
// shape, and the result is compared with the rows and ids the site publishes as expected. The
// fixture downloads each page to a file and reads it back as lines; ReadSearchPage, NextHref and
// ReadSpotPage turn those lines into values. Text from pages is compared in CP932, so UTF-8
// literals are converted first. The remaining tests need no fixture and cover the pager traps, the
// grouped count, the CSV line, the model and the server's setups and request log.
const std::string kSearchPath = "/search/spots?utf8=%E2%9C%93";
const std::string kCommit = "&commit=%E6%A4%9C%E7%B4%A2";

// Indices start at 0 but the site's prefecture codes start at 1, so index 46 asks for code 47.
// Category codes are not simply index + 1, which is why they go through SiteCategoryCode: code 07
// is expected to be unknown although there are nine categories.
std::string Query(int prefecture, int category) {
    return "&pref_code=" + IntText(prefecture + 1, 2) +
           "&category_code=" + SiteCategoryCode(category);
}

// A page's text as a harvest keeps it: trimmed, in CP932, tags stripped, trimmed again.
std::string Shown(const std::string& line) {
    // The second trim is needed because stripping tags can expose blanks that stood inside them:
    // "<h3> 5件 </h3>" first becomes " 5件 ".
    return TrimBlanks(StripTags(Utf8ToCp932(TrimBlanks(line))));
}

// Each test gets its own server and folder, since gtest builds a new fixture per test, while the
// model is a reference to the shared default one.
class SitePagesTest : public ::testing::Test {
  protected:
    // The page at `target` as the harvest reads it: downloaded to a file, read back as lines.
    std::vector<std::string> Lines(const std::string& target) {
        // This has to be an EXPECT: ASSERT macros return without a value and so do not compile in
        // a function that returns the lines.
        EXPECT_EQ(DownloadToFile({site.Url(target), {}, {}}, dir / "page.html", {}).status,
                  DownloadStatus::Complete);
        PageLines page;
        LoadPageLines(page, dir / "page.html");
        // The lines are copied into strings of their own because the loaded page ends with this
        // call.
        std::vector<std::string> lines;
        for (std::int32_t i = 0; i < page.Count(); ++i)
            lines.emplace_back(page.Line(i));
        return lines;
    }

    const SiteModel& model = DefaultSiteModel();
    SiteServer site;
    TempFolder dir;
};

// Besides the real count and hits, this tallies the look-alikes, a count in an h3 with attributes
// and a spot link in mid-line, so that a test can insist that they are present.
struct SearchPage {
    std::vector<std::string> countTexts;  // shown text of every h3 line without attributes
    std::vector<std::string> linkIds;     // the ids of the lines opening with "<a " to /spot/
    int attributedH3WithCount = 0;        // h3 lines with attributes that also hold "件"
    int otherSpotLinks = 0;               // /spot/ links on lines not opening with "<a "
};

// Each line is looked at twice, once as a heading and once as a possible spot link.
SearchPage ReadSearchPage(const std::vector<std::string>& lines) {
    SearchPage page;
    // Shown returns CP932, so the character must be searched for in that encoding; its UTF-8 bytes
    // would not match.
    const std::string ken = Utf8ToCp932("件");
    for (const std::string& line : lines) {
        const std::string trimmed = TrimBlanks(line);
        // Positions count from 1, so position 2 is just after the "<". "h3>" there means no
        // attributes, while "h3 " means that some follow.
        if (HeadIs(trimmed, 2, "h3>"))
            page.countTexts.push_back(Shown(line));
        else if (HeadIs(trimmed, 2, "h3 ") && TextPos(ken, Shown(line)) > 0)
            ++page.attributedH3WithCount;
        // TextPos gives 0 when nothing is found, never a valid position.
        const std::int32_t spot = TextPos("/spot/", trimmed);
        if (spot == 0)
            continue;
        if (!HeadIs(trimmed, 1, "<a ")) {
            ++page.otherSpotLinks;
            continue;
        }
        // The 6 skips "/spot/" itself. In <a href="/spot/123"> the match is at 10, so the copy
        // starts at 16 and is cut at the closing quote, leaving 123.
        const std::string rest = CopyText(trimmed, spot + 6, 100);
        page.linkIds.push_back(rest.substr(0, rest.find('"')));
    }
    return page;
}

// The rel="next" link's href, "&amp;" read as "&"; empty when the page has none.
std::string NextHref(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        // The whole attribute must match, so a link with rel="nofollow next" does not count as a
        // next link.
        const std::size_t rel = line.find("rel=\"next\"");
        if (rel == std::string::npos)
            continue;
        // The 6 is the length of href=", so this points at the first character of the target. The
        // href must be on the same line as the rel.
        const std::size_t href = line.find("href=\"") + 6;
        std::string target = line.substr(href, line.find('"', href) - href);
        // Erasing 4 characters after the "&" removes "amp;". The search resumes behind the kept
        // "&", so nothing is decoded twice: "&amp;amp;" becomes "&amp;".
        for (std::size_t amp = target.find("&amp;"); amp != std::string::npos;
             amp = target.find("&amp;", amp + 1))
            target.erase(amp + 1, 4);
        return target;
    }
    return "";
}

// Every page of a search, following its rel="next" links: each shows at most 10 hits under
// the search's whole count, later pages are at the first page's target plus "&page=N".
TEST_F(SitePagesTest, SearchPagesCarryTheCountLineAndOneLinkLinePerHit) {
    int zeroHitPair = -1;
    // One number runs through all 423 pairs of 47 prefectures and 9 categories: pair 114 is
    // prefecture 12, category 6. The loop stops at the first pair without hits.
    for (int pair = 0; pair < 47 * 9 && zeroHitPair < 0; ++pair) {
        if (model.SearchHits(pair / 9, pair % 9).empty())
            zeroHitPair = pair;
    }
    ASSERT_GE(zeroHitPair, 0) << "some search should find nothing";
    // First and last pair, one in between, one without hits, and the empty query for the whole
    // site.
    const std::vector<std::string> queries = {Query(0, 0), Query(12, 6), Query(46, 8),
                                              Query(zeroHitPair / 9, zeroHitPair % 9), ""};
    for (const std::string& query : queries) {
        SCOPED_TRACE("query " + query);
        const std::vector<std::string> ids = ExpectedSpotIds(model, query);
        const std::string first = kSearchPath + query + kCommit;
        // The whole site's hundreds of pages are alike: its first three stand for them.
        const int pages = query.empty() ? 3 : 1000;
        std::vector<std::string> linked;
        std::string target = first;
        // A search normally ends at the page without a next link; the page limit also ends the
        // loop if the links never stop.
        for (int number = 1; !target.empty() && number <= pages; ++number) {
            // The page number is replaced and not stacked: page 3 is the first target plus
            // "&page=3", without a "&page=2" before it.
            EXPECT_EQ(target, number == 1 ? first : first + "&page=" + std::to_string(number));
            const std::vector<std::string> lines = Lines(target);
            const SearchPage page = ReadSearchPage(lines);
            // The first h3 without attributes has no count; the count line follows it.
            ASSERT_EQ(page.countTexts.size(), 2u);
            EXPECT_EQ(TextPos(Utf8ToCp932("件"), page.countTexts[0]), 0);
            EXPECT_EQ(page.countTexts[1],
                      Utf8ToCp932(GroupedCount(ids.size()) + "件の代理店が見つかりました"));
            EXPECT_LE(page.linkIds.size(), 10u);
            EXPECT_GE(page.attributedH3WithCount, 1);
            EXPECT_GE(page.otherSpotLinks, 1);
            linked.insert(linked.end(), page.linkIds.begin(), page.linkIds.end());
            target = NextHref(lines);
        }
        // Compares order as well as content. The min keeps the range inside ids if the pages link
        // too many spots; the lengths then differ and the check fails.
        EXPECT_EQ(linked, std::vector<std::string>(
                              ids.begin(), ids.begin() + std::min(ids.size(), linked.size())));
        // For the whole site only three pages of ten were read, hence 30.
        EXPECT_EQ(linked.size(), query.empty() ? 30u : ids.size());
    }
}

// Each trap keeps the site's content and changes only the count line or the pager.
TEST(SitePagerTest, TrapsChangeTheCountOrTheNextLinkOnly) {
    // With two hits per page, the next link expected on page 2 means that this search must have at
    // least 5 hits.
    const SiteOptions plain{.maxHitsPerSearch = 8, .pageSize = 2};
    const std::string target = kSearchPath + Query(0, 0) + kCommit;
    const auto next = [&](PagerTrap trap, int page) {
        SiteOptions options = plain;
        options.pagerTrap = trap;
        const SiteModel model(options);
        const std::string body = RenderSearchPage(model, 0, 0, {page, page == 1 ? "" : target});
        std::vector<std::string> lines;
        // Splits the body at newlines. It relies on the body ending in one, so that the last end +
        // 1 equals body.size() and ends the loop.
        for (std::size_t at = 0, end = 0; at < body.size(); at = end + 1) {
            end = body.find('\n', at);
            lines.push_back(body.substr(at, end - at));
        }
        return NextHref(lines);
    };
    EXPECT_EQ(next(PagerTrap::None, 1), target + "&page=2");
    EXPECT_EQ(next(PagerTrap::None, 2), target + "&page=3");
    EXPECT_EQ(next(PagerTrap::LoopsToFirstPage, 1), target + "&page=2");
    // Page 1 still leads to page 2, which leads back to page 1, so whoever follows the links goes
    // round between the two.
    EXPECT_EQ(next(PagerTrap::LoopsToFirstPage, 2), target);
    EXPECT_EQ(next(PagerTrap::NextOnOtherHost, 1), "http://www.example.com" + target + "&page=2");
    EXPECT_EQ(next(PagerTrap::NofollowNext, 1), "") << "its rel is \"nofollow next\"";
    SiteOptions above = plain;
    above.pagerTrap = PagerTrap::CountAboveLinks;
    const SiteModel model(above);
    // The trap's count is 5 more than the hits: 8 hits would be announced as 13件.
    const std::string count = GroupedCount(model.SearchHits(0, 0).size() + 5) + "件";
    EXPECT_NE(RenderSearchPage(model, 0, 0).find("<h3>" + count), std::string::npos);
}

TEST_F(SitePagesTest, EverythingPageListsTheWholeSiteWithAGroupedCount) {
    const std::vector<std::string> ids = ExpectedSpotIds(model, "");
    ASSERT_EQ(ids.size(), model.Entries().size());
    ASSERT_GT(ids.size(), 1000u);
    // The first comma stands four from the end, as in "1,234" (index 1, length 5). The size check
    // above must come first: for "999" the search gives npos and 3 - 4 wraps to the same value, so
    // this would pass without any comma.
    EXPECT_EQ(GroupedCount(ids.size()).find(','), GroupedCount(ids.size()).size() - 4);
    std::vector<std::string> sorted = ids;
    std::sort(sorted.begin(), sorted.end());
    // Sorting puts equal ids side by side, where adjacent_find can see them.
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "ids repeat";
}

TEST(SiteCountTest, GroupsDigitsFromAThousandUp) {
    EXPECT_EQ(GroupedCount(0), "0");
    EXPECT_EQ(GroupedCount(999), "999");
    EXPECT_EQ(GroupedCount(1000), "1,000");
    EXPECT_EQ(GroupedCount(1234567), "1,234,567");
}

TEST_F(SitePagesTest, QueryTheSiteDoesNotKnowListsNothing) {
    // A prefecture past the last one, a category code the site does not have, and a one-digit code
    // without a category.
    for (const std::string query :
         {"&pref_code=48&category_code=01", "&pref_code=01&category_code=07", "&pref_code=1"}) {
        SCOPED_TRACE(query);
        EXPECT_TRUE(ExpectedSpotIds(model, query).empty());
        const SearchPage page = ReadSearchPage(Lines(kSearchPath + query + kCommit));
        EXPECT_TRUE(page.linkIds.empty());
        EXPECT_EQ(page.countTexts.back(), Utf8ToCp932("0件の代理店が見つかりました"));
    }
}

// The spot page's fields read by its line shapes: h1, the th label lines with the value two
// lines below, and the insurer block's p lines, up to the 更新日 row.
struct SpotPage {
    // Column 0 is the id, 1 the name, 2 to 4 the insurer block, 5 to 15 the labelled rows and 16
    // the page's address.
    CsvFields fields;
    std::vector<std::string> labels;
    // Turns false at the first row of another shape and stays so.
    bool valuesTwoBelow = true;
};

SpotPage ReadSpotPage(const std::vector<std::string>& lines) {
    // The order matters: a label's place in this list decides its CSV column.
    static const std::vector<std::string> kLabels = {
        "保険会社名/分類",  "住所",   "電話番号",         "FAX",      "営業時間", "定休日",
        "アクセス、行き方", "駐車場", "その他のサービス", "特記事項", "コメント", "更新日"};
    SpotPage page;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string trimmed = TrimBlanks(lines[i]);
        if (HeadIs(trimmed, 1, "<h1"))
            page.fields[1] = Shown(trimmed);
        if (!HeadIs(trimmed, 1, "<th"))
            continue;
        const std::string label = Cp932ToUtf8(Shown(trimmed));
        // Unknown labels are recorded too, so the test sees the first and last label as they stand
        // on the page.
        page.labels.push_back(label);
        const auto known = std::find(kLabels.begin(), kLabels.end(), label);
        if (known == kLabels.end())
            continue;
        // The 12 labels map to columns 4 to 15: 電話番号 has index 2 and goes to 6, 更新日 has index 11
        // and goes to 15.
        const auto column = static_cast<std::size_t>(known - kLabels.begin()) + 4;
        if (column == 4) {
            // Looks at no more than the 14 lines after the label and stops early at a closing tag
            // of the block.
            for (std::size_t k = i + 1; k < std::min(lines.size(), i + 15); ++k) {
                const std::string s = Utf8ToCp932(TrimBlanks(lines[k]));
                if (HeadIs(s, 1, "</l") || HeadIs(s, 1, "</u") || HeadIs(s, 1, "</t"))
                    break;
                // 0 can stand for "no match" because column 0, the id, is never read from this
                // block.
                const std::size_t target = TextPos("company-ja\"", s) > 0   ? 2
                                           : TextPos("company-en\"", s) > 0 ? 3
                                           : TextPos("category\"", s) > 0   ? 4
                                                                            : 0;
                if (HeadIs(s, 1, "<p ") && target != 0)
                    page.fields[target] = TrimBlanks(StripTags(s));
                // The category is the last of the three, so the block is done.
                if (target == 4)
                    break;
            }
        } else {
            page.valuesTwoBelow = page.valuesTwoBelow && TrimBlanks(lines[i + 1]) == "<td>";
            std::string value = Shown(lines[i + 2]);
            // The cell shows the marker along with the number, but the expected field holds the
            // number alone; the final trim removes the blank left behind.
            if (column == 6)
                value = ReplaceAllNoCase(value, "TEL", "");
            if (column == 7)
                value = ReplaceAllNoCase(value, "FAX", "");
            page.fields[column] = TrimBlanks(value);
        }
        // Rows after the 更新日 row are ignored, which also makes it the last recorded label.
        if (column == 15)
            break;
    }
    return page;
}

TEST_F(SitePagesTest, SpotPagesShowTheExpectedFields) {
    std::vector<std::string> ids = ExpectedSpotIds(model, Query(0, 0));  // every quirk
    // The min lets resize only shorten the list; growing it would add empty ids.
    ids.resize(std::min<std::size_t>(ids.size(), 8));
    for (const std::string& query : {Query(26, 4), Query(12, 0), std::string()}) {
        const auto more = ExpectedSpotIds(model, query);
        ids.insert(ids.end(), more.begin(), more.begin() + std::min<std::size_t>(3, more.size()));
    }
    for (const std::string& id : ids) {
        SCOPED_TRACE("spot " + id);
        const auto expected = ExpectedFields(model, id, site.Host());
        ASSERT_TRUE(expected);
        SpotPage page = ReadSpotPage(Lines("/spot/" + id));
        // The id and the address are not read from the page, so they are filled in here and the
        // comparison really tests columns 1 to 15.
        page.fields[0] = id;
        page.fields[16] = "http://" + site.Host() + "/spot/" + id;
        EXPECT_EQ(page.fields, *expected);
        EXPECT_TRUE(page.valuesTwoBelow);
        ASSERT_FALSE(page.labels.empty());
        EXPECT_EQ(page.labels.front(), "保険会社名/分類");
        EXPECT_EQ(page.labels.back(), "更新日");
    }
}

TEST_F(SitePagesTest, QuirksOfRealPagesShowInTheExpectedRows) {
    std::vector<CsvFields> rows;
    for (const std::string& id : ExpectedSpotIds(model, Query(0, 0)))
        rows.push_back(*ExpectedFields(model, id, site.Host()));
    const auto any = [&rows](auto holds) { return std::any_of(rows.begin(), rows.end(), holds); };
    const auto has = [](const std::string& field, const std::string& utf8) {
        return field.find(Utf8ToCp932(utf8)) != std::string::npos;
    };
    // Entities stay as they are in the page source; they are not decoded to "&".
    EXPECT_TRUE(any([&](const CsvFields& f) { return has(f[1], "&amp;"); }));
    // CP932 has no emoji, so the expected text has a question mark in its place.
    EXPECT_TRUE(any([&](const CsvFields& f) { return has(f[14], "。?"); }));  // the emoji
    // The field holds plain quotes; they are doubled only when the CSV line is built.
    EXPECT_TRUE(any([&](const CsvFields& f) {
        return has(f[14], "\"安心\"") && has(CsvLine(f), "\"\"安心\"\"");
    }));
    EXPECT_TRUE(any([&](const CsvFields& f) {  // a name ending in an ideographic space
        // The ideographic space takes two bytes in CP932, hence the last two bytes are compared.
        return f[1].size() > 2 && f[1].substr(f[1].size() - 2) == Utf8ToCp932("　");
    }));
    EXPECT_TRUE(any([](const CsvFields& f) { return f[7].empty() && f[11].empty(); }));
}

TEST_F(SitePagesTest, UnknownSpotIsANotFoundPageWithABody) {
    const DownloadResult download =
        DownloadToFile({site.Url("/spot/1"), {}, {}}, dir / "page.html", {});
    EXPECT_EQ(download.status, DownloadStatus::Failed);
    EXPECT_EQ(download.httpStatus, 404);
    // The download reports only failure and status, so the body is checked on the answer itself.
    const PageAnswer answer = AnswerSiteRequest(model, "/spot/1");
    EXPECT_NE(answer.body.find("<h1>ページが見つかりません</h1>"), std::string::npos);
    EXPECT_EQ(answer.status, 404);
    EXPECT_EQ(AnswerSiteRequest(model, "/spot/" + model.Entries()[0].id).status, 200);
}

TEST(SiteModelTest, ContentIsDeterministicAndCoversTheWholeSelection) {
    const SiteModel again;
    const SiteModel other({12345, 40});
    // Must hold before the loop below, which uses one index for both lists.
    ASSERT_EQ(again.Entries().size(), DefaultSiteModel().Entries().size());
    EXPECT_EQ(RenderEverythingPage(again), RenderEverythingPage(DefaultSiteModel()));
    // Compares every 97th spot, a sample spread over the whole list.
    for (std::size_t i = 0; i < again.Entries().size(); i += 97)
        EXPECT_EQ(RenderSpotPage(again.Entries()[i]),
                  RenderSpotPage(DefaultSiteModel().Entries()[i]));
    EXPECT_NE(RenderEverythingPage(other), RenderEverythingPage(again));

    for (int prefecture = 0; prefecture < static_cast<int>(kPrefectureItems.size()); ++prefecture) {
        for (int category = 0; category < static_cast<int>(kCategoryItems.size()); ++category) {
            const auto hits = again.SearchHits(prefecture, category);
            EXPECT_LE(hits.size(), 40u);
            for (const SiteSpot* spot : hits) {
                EXPECT_EQ(spot->prefecture, prefecture);
                EXPECT_EQ(spot->category, category);
                EXPECT_NE(
                    spot->address.find(kPrefectureItems[static_cast<std::size_t>(prefecture)]),
                    std::string::npos);
            }
        }
    }
}

TEST(CsvLineTest, QuotesEveryFieldAndDoublesQuotes) {
    // Fields left unset are empty but still written as "", so the line always has 17 quoted fields
    // and ends in CR LF.
    CsvFields fields;
    fields[0] = "1";
    fields[14] = "say \"hi\"";
    fields[16] = "http://h/spot/1";
    EXPECT_EQ(CsvLine(fields),
              "\"1\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\","
              "\"say \"\"hi\"\"\",\"\",\"http://h/spot/1\"\r\n");
}

TEST(SiteServerTest, SetupsOverrideTheSiteAndEveryRequestIsRecorded) {
    SiteServer site;
    TempFolder dir;
    const auto get = [&](const std::string& target) {
        EXPECT_EQ(DownloadToFile({site.Url(target), {}, {}}, dir / "p", {}).status,
                  DownloadStatus::Complete);
        return ReadFileBytes(dir / "p");
    };
    const std::string spot = "/spot/" + DefaultSiteModel().Entries()[0].id;
    // A setup for a bare path answers whatever the query, unless one for the exact target exists:
    // "?x=1" gets its own body, "?x=2" falls back to the path's.
    site.ServeBody(spot, "by path");
    site.ServeBody(spot + "?x=1", "by target");
    EXPECT_EQ(get(spot), "by path");
    EXPECT_EQ(get(spot + "?x=1"), "by target");
    EXPECT_EQ(get(spot + "?x=2"), "by path");
    site.ClearSetups();
    EXPECT_NE(get(spot).find("spot-name"), std::string::npos);

    const auto requests = site.Requests();
    // All four fetches count, including the one after ClearSetups, which leaves the request log
    // alone.
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[1].target, spot + "?x=1");
    EXPECT_EQ(requests[1].Header("accept-language"), "ja-JP");
    site.ClearRequests();
    EXPECT_TRUE(site.Requests().empty());
}

TEST(SiteServerTest, ATakenPortIsAnErrorNotASharedPort) {
    // Must stay alive during the next line, since it is what keeps the port taken.
    const SiteServer first(nullptr);
    EXPECT_THROW(SiteServer(nullptr, first.Port()), std::runtime_error);
}

}  // namespace
}  // namespace kestrova::test
