// Whole runs against the simulated site on loopback: what was requested, in which order, what
// the front end was told, and the CSV file left behind.
#include "run/run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "common/cp932.h"
#include "output/csv_file.h"
#include "site/item_lists.h"
#include "site/site_urls.h"
#include "tests/support/observers.h"
#include "tests/support/run_settings.h"
#include "tests/support/temp_folder.h"
#include "testsite/expected_rows.h"
#include "testsite/site_pages.h"
#include "testsite/site_server.h"

namespace kestrova::test {
namespace {

using testsite::SiteServer;

const std::filesystem::path kDataDir = KESTROVA_SPOT_PAGES;

std::string SearchTarget(const std::string& query) {
    return "/search/spots?utf8=%E2%9C%93" + query + "&commit=%E6%A4%9C%E7%B4%A2";
}

// A results page: the count line, then one link line per spot path.
std::string ResultsPage(const std::string& countLine, const std::vector<std::string>& spotPaths) {
    std::string html = "<html>\n<body>\n" + countLine + "\n<ul>\n";
    for (const std::string& path : spotPaths)
        html += "<li>\n<a href=\"/" + path + "\" class=\"spot\">" + path + "</a>\n</li>\n";
    return html + "</ul>\n</body>\n</html>\n";
}

Selection Pick(std::initializer_list<std::int32_t> prefectures,
               std::initializer_list<std::int32_t> categories) {
    return MakeSelection(std::vector<std::int32_t>(categories),
                         std::vector<std::int32_t>(prefectures));
}

Selection Everything() {
    std::vector<std::int32_t> prefectures(kPrefectureItems.size());
    std::vector<std::int32_t> categories(kCategoryItems.size());
    std::iota(prefectures.begin(), prefectures.end(), 0);
    std::iota(categories.begin(), categories.end(), 0);
    return MakeSelection(categories, prefectures);
}

std::string HeaderLine() {
    return testsite::ExpectedHeaderLine();
}

// The golden row beside a fixture page, UTF-8 with {CODE} and {URL} for the spot's code and URL.
std::string GoldenLine(const std::string& stem, const std::string& host) {
    std::string row = ReadFileBytes(kDataDir / (stem + ".row"));
    row.replace(row.find("{CODE}"), 6, stem);
    row.replace(row.find("{URL}"), 5, "http://" + host + "/spot/" + stem);
    return Utf8ToCp932(row) + "\r\n";
}

class CarryOutRunTest : public ::testing::Test {
  protected:
    EngineSettings Settings() const {
        return FastRunSettings(site.Host(), dir.Path(), dir / "out.csv");
    }

    RunResult Run(const Selection& selection, const EngineSettings& settings) {
        const RunResult result = CarryOutRun(settings, selection, observer, observer.stop);
        EXPECT_FALSE(std::filesystem::exists(settings.tempFile));
        return result;
    }
    RunResult Run(const Selection& selection) { return Run(selection, Settings()); }

    // Raises the stop once a spot page has arrived whole (the stored file reaches the page's
    // size only then), while the run waits out the hour's pause that comes before the page is
    // read; the pause ends at once on the stop.
    std::jthread StopOnceArrived(const std::string& page, EngineSettings& settings) {
        settings.spotPause = std::chrono::hours(1);
        return std::jthread([this, tempFile = settings.tempFile, size = page.size()] {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            std::error_code ec;
            while (!(std::filesystem::file_size(tempFile, ec) == size && !ec) &&
                   std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            observer.stop.Raise();
        });
    }

    std::vector<std::string> Targets() const {
        std::vector<std::string> targets;
        for (const auto& request : site.Requests())
            targets.push_back(request.target);
        return targets;
    }
    std::string Csv() const { return ReadFileBytes(dir / "out.csv"); }

    SiteServer site{nullptr};  // serves only what a test sets up; anything else is a 404 page
    TempFolder dir;
    RecordingObserver observer;
};

TEST_F(CarryOutRunTest, SpotFixturesGiveTheirGoldenRows) {
    std::vector<std::string> stems;
    for (const auto& entry : std::filesystem::directory_iterator(kDataDir)) {
        if (entry.path().extension() != ".html")
            continue;
        const std::string stem = entry.path().stem().string();
        site.ServeBody("/spot/" + stem, ReadFileBytes(entry.path()));
        stems.push_back(stem);
    }
    ASSERT_GE(stems.size(), 13u);
    std::vector<std::string> paths;
    for (const std::string& stem : stems)
        paths.push_back("spot/" + stem);
    site.ServeBody(SearchTarget(BuildQuery(12, 0)),
                   ResultsPage("<h3>" + std::to_string(stems.size()) + "件</h3>", paths));

    const RunResult result = Run(Pick({12}, {0}));

    std::string expected = HeaderLine();
    for (const std::string& stem : stems)
        expected += GoldenLine(stem, site.Host());
    EXPECT_EQ(Csv(), expected);
    EXPECT_EQ(result.Outcome(), RunOutcome::RowsWritten);
    EXPECT_EQ(result.rowsWritten, static_cast<std::int32_t>(stems.size()));
    EXPECT_EQ(result.failures.size(), 0u);
    EXPECT_EQ(result.problem.text, "");
}

// A spot page that cannot be fetched keeps its row, with only the code and the URL (never the
// earlier spot's fields, never an error page's), and is told with its reason.
TEST_F(CarryOutRunTest, AFailedSpotKeepsItsRowWithCodeAndUrlOnly) {
    site.ServeBody("/spot/full", ReadFileBytes(kDataDir / "full.html"));
    site.CloseWithoutResponse("/spot/gone");
    site.ServeBody("/spot/error", "<h1>Internal Server Error</h1>", 500);
    site.ServeBody("/spot/tel_fax", ReadFileBytes(kDataDir / "tel_fax.html"));
    site.ServeBody(SearchTarget(BuildQuery(0, 0)),
                   ResultsPage("<h3>5件</h3>", {"spot/full", "spot/gone", "spot/bad path",
                                                "spot/error", "spot/tel_fax"}));

    const RunResult result = Run(Pick({0}, {0}));

    const auto urlOf = [&](const std::string& code) {
        return "http://" + site.Host() + "/spot/" + code;
    };
    const auto emptyRow = [&](const std::string& code) {
        std::string row = "\"" + code + "\"";
        for (int i = 0; i < 15; ++i)
            row += ",\"\"";
        return row + ",\"" + urlOf(code) + "\"\r\n";
    };
    EXPECT_EQ(Csv(), HeaderLine() + GoldenLine("full", site.Host()) + emptyRow("gone") +
                         emptyRow("bad path") + emptyRow("error") +
                         GoldenLine("tel_fax", site.Host()));
    EXPECT_EQ(result.Outcome(), RunOutcome::RowsWithFailures);
    EXPECT_EQ(result.rowsWritten, 5);
    ASSERT_EQ(result.failures.size(), 3u);
    const std::string reasons[] = {"connection closed before any answer", "not a valid address",
                                   "HTTP 500"};
    const std::string codes[] = {"gone", "bad path", "error"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(result.failures[i].url, urlOf(codes[i]));
        EXPECT_EQ(result.failures[i].kind, PageKind::Spot);
        EXPECT_EQ(result.failures[i].reason, reasons[i]);
    }
    EXPECT_EQ(observer.failures.size(), 3u) << "each failure is told as it happens";
    EXPECT_EQ(result.FailedSpots(), 3);
    EXPECT_EQ(result.FailedSearches(), 0);
    // Three attempts for the dropped connection and the 500; an address with a space is never
    // sent.
    EXPECT_EQ(Targets().size(), 1u + 1u + 3u + 3u + 1u);
}

// Rows can go to a borrowed stream (standard output) instead of a file of the run's own.
TEST_F(CarryOutRunTest, RowsGoToTheOutputStreamWhenOneIsGiven) {
    site.ServeBody("/spot/full", ReadFileBytes(kDataDir / "full.html"));
    site.ServeBody(SearchTarget(BuildQuery(0, 0)), ResultsPage("<h3>1件</h3>", {"spot/full"}));
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream(std::tmpfile(), &std::fclose);
    ASSERT_TRUE(stream);
    EngineSettings settings = Settings();
    settings.outputStream = stream.get();

    const RunResult result = Run(Pick({0}, {0}), settings);

    EXPECT_EQ(result.Outcome(), RunOutcome::RowsWritten);
    EXPECT_FALSE(std::filesystem::exists(dir / "out.csv"));
    std::rewind(stream.get());
    std::string written;
    for (int c = std::fgetc(stream.get()); c != EOF; c = std::fgetc(stream.get()))
        written += static_cast<char>(c);
    EXPECT_EQ(written, HeaderLine() + GoldenLine("full", site.Host()));
}

TEST_F(CarryOutRunTest, SearchesRunPrefectureMajorAndEachIsToldBeforeItsPage) {
    struct Case {
        Selection selection;
        std::vector<std::string> queries;
        std::vector<std::string> calls;
    } cases[] = {
        {Pick({12}, {0}), {BuildQuery(12, 0)}, {"search 1/1 13 東京都 01 代理店", "hits 0"}},
        {Pick({0, 12}, {0, 8}),
         {BuildQuery(0, 0), BuildQuery(0, 8), BuildQuery(12, 0), BuildQuery(12, 8)},
         {"search 1/4 01 北海道 01 代理店", "hits 0", "search 2/4 01 北海道 99 その他", "hits 0",
          "search 3/4 13 東京都 01 代理店", "hits 0", "search 4/4 13 東京都 99 その他", "hits 0"}},
        {Everything(), {""}, {"search 1/1 whole site", "hits 0"}},
    };
    for (const Case& c : cases) {
        site.ClearRequests();
        observer.calls.clear();
        for (const std::string& query : c.queries)
            site.ServeBody(SearchTarget(query), ResultsPage("<h3>0件</h3>", {}));
        const RunResult result = Run(c.selection);
        std::vector<std::string> expectedTargets;
        for (const std::string& query : c.queries)
            expectedTargets.push_back(SearchTarget(query));
        EXPECT_EQ(Targets(), expectedTargets);
        EXPECT_EQ(observer.calls, c.calls);
        // No hits, and nothing failed: the header-only file.
        EXPECT_EQ(result.Outcome(), RunOutcome::NothingFound);
        EXPECT_EQ(Csv(), HeaderLine());
    }
}

TEST_F(CarryOutRunTest, HitCountLimitsTheSpotsAndFewerLinksEndTheSearchEarly) {
    site.ServeBody(SearchTarget(BuildQuery(0, 0)),
                   ResultsPage("<h3>3件</h3>", {"spot/1", "spot/2", "spot/3", "spot/4", "spot/5"}));
    site.ServeBody(SearchTarget(BuildQuery(0, 1)),
                   ResultsPage("<h3>1,004件</h3>", {"spot/6", "spot/7"}));
    for (int spot = 1; spot <= 7; ++spot)
        site.ServeBody("/spot/" + std::to_string(spot), "<h1>spot</h1>\n");

    const RunResult result = Run(Pick({0}, {0, 1}));

    EXPECT_EQ(Targets(), (std::vector<std::string>{
                             SearchTarget(BuildQuery(0, 0)), "/spot/1", "/spot/2", "/spot/3",
                             SearchTarget(BuildQuery(0, 1)), "/spot/6", "/spot/7"}));
    // The search whose page links fewer spots than its count is told, after its count.
    EXPECT_EQ(observer.calls,
              (std::vector<std::string>{"search 1/2 01 北海道 01 代理店", "hits 3", "spot 1",
                                        "spot 2", "spot 3", "search 2/2 01 北海道 02 事故連絡先",
                                        "hits 1004", "short search", "spot 1", "spot 2"}));
    EXPECT_EQ(result.rowsWritten, 5);
    EXPECT_EQ(result.Outcome(), RunOutcome::RowsWritten);
    EXPECT_EQ(result.ShortSearches(), 1);
    EXPECT_EQ(result.MissingSpots(), 1002);
    // Each snapshot holds the whole state: the last one, the second search's count and spots and
    // the run's spots in all.
    ASSERT_FALSE(observer.snapshots.empty());
    const RunSnapshot& last = observer.snapshots.back();
    EXPECT_EQ(last.search.number, 2);
    EXPECT_EQ(last.search.categoryName, "事故連絡先");
    EXPECT_TRUE(last.counted);
    EXPECT_EQ(last.hits, 1004);
    EXPECT_EQ(last.spotsDone, 2);
    EXPECT_EQ(last.progress.spotsDone, 5);
    EXPECT_EQ(last.progress.searchesRead, 2);
    EXPECT_FALSE(last.wait);
}

TEST_F(CarryOutRunTest, ACountThatDoesNotParseMeansNoHits) {
    const std::string countLines[] = {"<h3>12 件</h3>", "<h3>１２件</h3>", "<h3>0件</h3>",
                                      "<h3>二件</h3>"};
    for (const std::string& countLine : countLines) {
        site.ClearRequests();
        observer.calls.clear();
        site.ServeBody(SearchTarget(BuildQuery(0, 0)), ResultsPage(countLine, {"spot/1"}));
        const RunResult result = Run(Pick({0}, {0}));
        EXPECT_EQ(Targets().size(), 1u) << countLine;
        EXPECT_EQ(observer.calls.back(), "hits 0");
        EXPECT_EQ(result.Outcome(), RunOutcome::NothingFound);
        EXPECT_EQ(Csv(), HeaderLine());
    }
}

// A stop during the pause after a spot page: the page has arrived, so its row is whole; the
// pause ends at once (an hour's pause would hold the test), and no further search starts.
TEST_F(CarryOutRunTest, AStopDuringThePauseKeepsTheWholeRowAndStartsNoFurtherSearch) {
    site.ServeBody(SearchTarget(BuildQuery(0, 0)),
                   ResultsPage("<h3>2件</h3>", {"spot/full", "spot/2"}));
    const std::string page = ReadFileBytes(kDataDir / "full.html");
    site.ServeBody("/spot/full", page);
    EngineSettings settings = Settings();
    const std::jthread stopper = StopOnceArrived(page, settings);

    const RunResult result = Run(Pick({0, 1}, {0, 1}), settings);

    EXPECT_EQ(Targets(), (std::vector<std::string>{SearchTarget(BuildQuery(0, 0)), "/spot/full"}));
    EXPECT_EQ(observer.calls,
              (std::vector<std::string>{"search 1/4 01 北海道 01 代理店", "hits 2", "spot 1"}));
    EXPECT_EQ(result.rowsWritten, 1);
    EXPECT_EQ(result.Outcome(), RunOutcome::Stopped);
    EXPECT_EQ(Csv(), HeaderLine() + GoldenLine("full", site.Host()));
}

// A giant page (more than a million lines) does not hold a stop while it is parsed: the spot
// then gets no row, as when the stop comes during its download.
TEST_F(CarryOutRunTest, AStopEndsTheParseOfAGiantSpotPage) {
    site.ServeBody(SearchTarget(BuildQuery(0, 0)), ResultsPage("<h3>1件</h3>", {"spot/giant"}));
    const std::string page(std::size_t{3} << 20, '\n');
    site.ServeBody("/spot/giant", page);
    EngineSettings settings = Settings();
    const std::jthread stopper = StopOnceArrived(page, settings);

    const RunResult result = Run(Pick({0, 1}, {0, 1}), settings);

    EXPECT_EQ(result.Outcome(), RunOutcome::Stopped);
    EXPECT_EQ(result.rowsWritten, 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "out.csv"));
}

// A stop raised after the last spot, before the run has ended, still ends it as stopped: the
// engine looks at its stop once more when the searches are over. Its rows are kept.
TEST_F(CarryOutRunTest, AStopAfterTheLastSpotEndsTheRunAsStoppedWithEveryRow) {
    site.ServeBody(SearchTarget(BuildQuery(0, 0)),
                   ResultsPage("<h3>2件</h3>", {"spot/1", "spot/2"}));
    site.ServeBody("/spot/1", "<html></html>\n");
    site.ServeBody("/spot/2", "<html></html>\n");
    observer.onCall = [this](const std::string& call) {
        if (call == "spot 2")
            observer.stop.Raise();
    };

    const RunResult result = Run(Pick({0}, {0}));

    EXPECT_EQ(result.Outcome(), RunOutcome::Stopped);
    EXPECT_EQ(result.rowsWritten, 2);
    const std::string csv = Csv();
    EXPECT_EQ(csv.substr(0, HeaderLine().size()), HeaderLine());
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 3);
}

// A stop while the results page is still being downloaded: no spot, no row, and the file the
// run would have made is not left behind.
TEST_F(CarryOutRunTest, StopDuringTheResultsPageFetchesNoSpot) {
    site.ServeStalling(SearchTarget(BuildQuery(0, 0)),
                       {"<h3>2件</h3>\n", "<a href=\"/spot/1\">\n<a href=\"/spot/2\">\n"},
                       std::chrono::seconds(20));
    std::thread stopper([&] {
        ASSERT_TRUE(site.WaitForRequest(SearchTarget(BuildQuery(0, 0)), std::chrono::seconds(30)));
        observer.stop.Raise();
    });

    const auto start = std::chrono::steady_clock::now();
    const RunResult result = Run(Pick({0}, {0}));
    stopper.join();

    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(Targets(), std::vector<std::string>{SearchTarget(BuildQuery(0, 0))});
    EXPECT_EQ(observer.calls, std::vector<std::string>{"search 1/1 01 北海道 01 代理店"});
    EXPECT_EQ(result.rowsWritten, 0);
    EXPECT_EQ(result.Outcome(), RunOutcome::Stopped);
    EXPECT_TRUE(result.failures.empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "out.csv"));
}

// Nothing could be fetched: every search is told, and no file is made.
TEST_F(CarryOutRunTest, AnUnreachableSiteIsNotNothingFound) {
    const testsite::ClosedPort closed;
    EngineSettings settings = Settings();
    settings.siteHost = closed.Host();

    const RunResult result = Run(Pick({0}, {0, 1}), settings);

    EXPECT_EQ(result.Outcome(), RunOutcome::SiteUnreachable);
    ASSERT_EQ(result.failures.size(), 2u);
    EXPECT_EQ(result.FailedSearches(), 2);
    EXPECT_EQ(result.failures[0].reason, "connection refused");
    EXPECT_EQ(result.problem.text, "");
    EXPECT_FALSE(std::filesystem::exists(dir / "out.csv"));
}

TEST_F(CarryOutRunTest, AnOutputThatCannotBeOpenedEndsTheRunAtOnce) {
    EngineSettings settings = Settings();
    settings.outputPath = dir / "missing" / "out.csv";

    const RunResult result = Run(Pick({0}, {0}), settings);

    EXPECT_EQ(result.Outcome(), RunOutcome::OutputNotWritable);
    EXPECT_EQ(result.problem.text, "No such file or directory");
    EXPECT_EQ(result.problem.kind, RunError::OutputFolderMissing);
    EXPECT_TRUE(Targets().empty());
    EXPECT_TRUE(observer.calls.empty());
}

TEST_F(CarryOutRunTest, AnUnreadableTempFileEndsTheRunThroughItsClosingSteps) {
    // A folder where the temp file should be: no page can be stored there.
    EngineSettings settings = Settings();
    settings.tempFile = dir / "busy";
    std::filesystem::create_directory(settings.tempFile);
    WriteFileBytes(settings.tempFile / "keep", "x");
    site.ServeBody(SearchTarget(BuildQuery(0, 0)), ResultsPage("<h3>1件</h3>", {"spot/1"}));

    const RunResult result = CarryOutRun(settings, Pick({0}, {0, 1}), observer, observer.stop);

    EXPECT_NE(result.problem.text.find("busy"), std::string::npos) << result.problem.text;
    EXPECT_EQ(result.problem.kind, RunError::PageNotStored);
    EXPECT_EQ(Targets().size(), 1u);
    EXPECT_EQ(observer.calls, std::vector<std::string>{"search 1/2 01 北海道 01 代理店"});
    EXPECT_FALSE(std::filesystem::exists(dir / "out.csv"));
    EXPECT_EQ(result.Outcome(), RunOutcome::Failed);
}

// A results page without a count line (a maintenance page answered 200, a count line of another
// shape) is a failed search, not "nothing found": its links are not fetched, and the next search
// goes on.
TEST_F(CarryOutRunTest, APageWithoutACountLineIsAFailedSearch) {
    const std::string pages[] = {testsite::RenderMaintenancePage(),
                                 ResultsPage("<h3 class=\"count\">2件</h3>", {"spot/1", "spot/2"})};
    site.ServeBody(SearchTarget(BuildQuery(0, 1)), ResultsPage("<h3>1件</h3>", {"spot/full"}));
    site.ServeBody("/spot/full", ReadFileBytes(kDataDir / "full.html"));
    for (const std::string& page : pages) {
        site.ClearRequests();
        observer.calls.clear();
        site.ServeBody(SearchTarget(BuildQuery(0, 0)), page);

        const RunResult result = Run(Pick({0}, {0, 1}));

        EXPECT_EQ(Targets(),
                  (std::vector<std::string>{SearchTarget(BuildQuery(0, 0)),
                                            SearchTarget(BuildQuery(0, 1)), "/spot/full"}));
        EXPECT_EQ(observer.calls, (std::vector<std::string>{
                                      "search 1/2 01 北海道 01 代理店", "hits 0",
                                      "search 2/2 01 北海道 02 事故連絡先", "hits 1", "spot 1"}));
        ASSERT_EQ(result.failures.size(), 1u);
        EXPECT_EQ(result.failures[0].kind, PageKind::Search);
        EXPECT_EQ(result.failures[0].url, "http://" + site.Host() + SearchTarget(BuildQuery(0, 0)));
        EXPECT_EQ(result.failures[0].reason, "not a results page");
        EXPECT_EQ(result.Outcome(), RunOutcome::RowsWithFailures);
        EXPECT_EQ(Csv(), HeaderLine() + GoldenLine("full", site.Host()));
    }
}

// A spot page answered 200 with neither a name line nor any labelled row keeps its row, with its
// code and URL only, and is told; a name or a single labelled row makes an entry page.
TEST_F(CarryOutRunTest, ASpotPageWithoutEntryDataKeepsItsRowAndIsTold) {
    site.ServeBody("/spot/maintenance", testsite::RenderMaintenancePage());
    site.ServeBody("/spot/name", "<html>\n<h1>名前だけ</h1>\n</html>\n");
    site.ServeBody("/spot/address", "<table>\n<th>住所</th>\n<td>\n東京都</td>\n</table>\n");
    site.ServeBody(SearchTarget(BuildQuery(0, 0)),
                   ResultsPage("<h3>3件</h3>", {"spot/name", "spot/maintenance", "spot/address"}));

    const RunResult result = Run(Pick({0}, {0}));

    EXPECT_EQ(observer.calls,
              (std::vector<std::string>{"search 1/1 01 北海道 01 代理店", "hits 3", "spot 1",
                                        "not an entry page", "spot 2", "spot 3"}));
    ASSERT_EQ(result.shortPages.size(), 1u);
    EXPECT_EQ(result.shortPages[0].url, "http://" + site.Host() + "/spot/maintenance");
    EXPECT_EQ(result.NotEntryPages(), 1);
    EXPECT_EQ(result.ShortSearches(), 0);
    EXPECT_EQ(result.Outcome(), RunOutcome::RowsWritten);
    std::string codeAndUrl = "\"maintenance\"";
    for (int i = 0; i < 15; ++i)
        codeAndUrl += ",\"\"";
    codeAndUrl += ",\"http://" + site.Host() + "/spot/maintenance\"\r\n";
    const std::string csv = Csv();
    EXPECT_NE(csv.find("\r\n" + codeAndUrl), std::string::npos) << csv;
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 4);
}

// Fewer links than the stated count: the links there are give their rows, and the shortfall is
// told and counted; a count with no link at all is a short search too.
TEST_F(CarryOutRunTest, AShortResultsPageGivesTheLinksItHasAndIsTold) {
    site.ServeBody(SearchTarget(BuildQuery(0, 0)), ResultsPage("<h3>5件</h3>", {"spot/full"}));
    site.ServeBody(SearchTarget(BuildQuery(0, 1)), ResultsPage("<h3>3件</h3>", {}));
    site.ServeBody("/spot/full", ReadFileBytes(kDataDir / "full.html"));

    const RunResult result = Run(Pick({0}, {0, 1}));

    EXPECT_EQ(observer.calls,
              (std::vector<std::string>{"search 1/2 01 北海道 01 代理店", "hits 5", "short search",
                                        "spot 1", "search 2/2 01 北海道 02 事故連絡先", "hits 3",
                                        "short search"}));
    ASSERT_EQ(result.shortPages.size(), 2u);
    EXPECT_EQ(result.shortPages[0].url, "http://" + site.Host() + SearchTarget(BuildQuery(0, 0)));
    EXPECT_EQ(result.shortPages[0].statedHits, 5);
    EXPECT_EQ(result.shortPages[0].spotLinks, 1);
    EXPECT_EQ(result.ShortSearches(), 2);
    EXPECT_EQ(result.MissingSpots(), 7);
    EXPECT_EQ(result.Outcome(), RunOutcome::RowsWritten) << "the exit status stays as it was";
    EXPECT_EQ(Csv(), HeaderLine() + GoldenLine("full", site.Host()));
}

TEST(RunResultTest, TheOutcomeFollowsFromTheFactsInOneOrder) {
    const std::vector<PageFailure> failed = {{"http://site/spot/1", PageKind::Spot, "HTTP 503"}};
    const PageFailure refused{"http://site/search/spots", PageKind::Search, "connection refused",
                              true};
    const PageFailure answered{"http://site/search/spots", PageKind::Search, "HTTP 500"};
    const Problem diskFull{RunError::OutputNotWritten, "disk full"};
    const Problem busy{RunError::OutputBusy, "another run is writing"};
    const Problem away{RunError::SiteAway, "connection refused"};
    const struct {
        RunResult facts;
        bool stopRequested;  // counted after the facts (CountStopRequest)
        RunOutcome outcome;
    } cases[] = {
        {{.rowsWritten = 2}, false, RunOutcome::RowsWritten},
        {{.rowsWritten = 2, .failures = failed}, false, RunOutcome::RowsWithFailures},
        {{}, false, RunOutcome::NothingFound},
        {{.failures = {refused, refused}}, false, RunOutcome::SiteUnreachable},
        // A site that answered was reached, even if no search could be taken.
        {{.failures = {refused, answered}}, false, RunOutcome::SearchesFailed},
        // Not one spot page fetched: no row is written, whatever failed first.
        {{.rowsHeldBack = 1, .failures = failed}, false, RunOutcome::SpotsFailed},
        {{.rowsHeldBack = 1, .failures = {refused, failed[0]}}, false, RunOutcome::SpotsFailed},
        // A stop wins over how the run would otherwise have ended...
        {{.rowsWritten = 2}, true, RunOutcome::Stopped},
        {{.failures = failed}, true, RunOutcome::Stopped},
        {{.end = RunEnd::Stopped, .rowsWritten = 2}, false, RunOutcome::Stopped},
        // ...except when an error or the output ended it first.
        {{.end = RunEnd::Failed, .problem = diskFull, .rowsWritten = 2}, true, RunOutcome::Failed},
        {{.end = RunEnd::NotStarted, .problem = busy}, true, RunOutcome::OutputNotWritable},
        {{.end = RunEnd::NotStarted}, false, RunOutcome::OutputNotWritable},
        // An outage that outlasted its limit ends the run as unreachable, rows or not...
        {{.end = RunEnd::GaveUp, .problem = away, .rowsWritten = 2},
         false,
         RunOutcome::SiteUnreachable},
        // ...unless a stop came first.
        {{.end = RunEnd::GaveUp, .problem = away, .rowsWritten = 2}, true, RunOutcome::Stopped},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        RunResult result = cases[i].facts;
        if (cases[i].stopRequested)
            result.CountStopRequest();
        EXPECT_EQ(result.Outcome(), cases[i].outcome) << "case " << i;
    }
}

TEST(CarryOutRunHarvest, RowsMatchTheSitesOwnEntries) {
    // 北海道 × 代理店 holds every quirk the site's pages carry.
    SiteServer site;
    TempFolder dir;
    RecordingObserver observer;
    const EngineSettings settings = FastRunSettings(site.Host(), dir.Path(), dir / "out.csv");

    const RunResult result = CarryOutRun(settings, Pick({0}, {0}), observer, NoStop());

    const auto ids = testsite::ExpectedSpotIds(testsite::DefaultSiteModel(), BuildQuery(0, 0));
    ASSERT_GE(ids.size(), 5u);
    std::string expected = HeaderLine();
    for (const std::string& id : ids)
        expected += testsite::CsvLine(
            *testsite::ExpectedFields(testsite::DefaultSiteModel(), id, site.Host()));
    EXPECT_EQ(ReadFileBytes(dir / "out.csv"), expected);
    EXPECT_EQ(result.rowsWritten, static_cast<std::int32_t>(ids.size()));
}

}  // namespace
}  // namespace kestrova::test
