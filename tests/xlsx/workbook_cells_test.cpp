// Runs into a workbook beside the same runs into a CSV file: the workbook holds the CSV file's
// rows as the site wrote them, every field a text cell, whatever the run met. Read back with
// openpyxl, and checked with Microsoft's Open XML SDK validator.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/cp932.h"
#include "run/run.h"
#include "site/site_urls.h"
#include "tests/support/observers.h"
#include "tests/support/run_settings.h"
#include "tests/support/temp_folder.h"
#include "tests/support/workbook_check.h"
#include "testsite/expected_rows.h"
#include "testsite/site_server.h"

namespace kestrova::test {
namespace {

using testsite::SiteServer;

std::string SearchTarget(const std::string& query) {
    return "/search/spots?utf8=%E2%9C%93" + query + "&commit=%E6%A4%9C%E7%B4%A2";
}

Selection HokkaidoAgencies() {
    return MakeSelection(std::vector<std::int32_t>{0}, std::vector<std::int32_t>{0});
}

class WorkbookCellsTest : public ::testing::Test {
  protected:
    // Runs the selection into `name` in the format its extension names; with `stopAfterFirstSpot`
    // a stop comes once the first spot is done.
    RunResult Run(SiteServer& site, const std::string& name, bool stopAfterFirstSpot = false) {
        const EngineSettings settings = FastRunSettings(site.Host(), dir.Path(), dir / name);
        RecordingObserver observer;
        observer.onCall = [&](const std::string& call) {
            if (stopAfterFirstSpot && call == "spot 1")
                observer.stop.Raise();
        };
        return CarryOutRun(settings, HokkaidoAgencies(), observer, observer.stop);
    }

    TempFolder dir;
};

// The CSV file holds the site's rows in CP932; the workbook holds the same rows as the site wrote
// them, the emoji, 鷗, 𠮷 and the wave dash of 北海道 × 代理店 included.
TEST_F(WorkbookCellsTest, TheWorkbookHoldsTheSitesRowsAsTextCells) {
    SiteServer site;
    const RunResult csvRun = Run(site, "list.csv");
    ASSERT_EQ(csvRun.Outcome(), RunOutcome::RowsWritten);
    ASSERT_EQ(Run(site, "list.xlsx").Outcome(), RunOutcome::RowsWritten);
    const auto& model = testsite::DefaultSiteModel();
    const std::vector<std::string> ids = testsite::ExpectedSpotIds(model, BuildQuery(0, 0));
    std::string expected = testsite::ExpectedHeaderLine();
    for (const std::string& id : ids)
        expected += testsite::CsvLine(*testsite::ExpectedFields(model, id, site.Host()));
    ASSERT_EQ(ReadFileBytes(dir / "list.csv"), expected);
    const std::string cells = testsite::ExpectedCellsCsv(model, ids, site.Host());
    ASSERT_NE(cells.find("有限会社森鷗外𠮷田保険事務所"), std::string::npos);
    EXPECT_EQ(WorkbookProblems(dir / "list.xlsx", cells), "");
    EXPECT_EQ(OpenXmlProblems(dir / "list.xlsx"), "");
    // Two comments with an emoji, the name, the hours and the notes of the spot 0330.
    EXPECT_EQ(csvRun.fieldsCp932Changed, 5);
}

// Failed pages, a stop, nothing found: the workbook keeps what the CSV file keeps.
TEST_F(WorkbookCellsTest, WhateverTheRunMetTheWorkbookKeepsTheCsvFilesRows) {
    const std::string results =
        "<h3>3件</h3>\n<a href=\"/spot/1\">\n<a href=\"/spot/2\">\n"
        "<a href=\"/spot/3\">\n";
    const std::string page = "<h1>窓口</h1>\n<th>住所</th>\n<td>\n北海道\n";
    const struct {
        const char* name;
        std::function<void(SiteServer&)> setUp;
        RunOutcome outcome;
        bool stopAfterFirstSpot;
    } cases[] = {
        {"failed entry pages",
         [&](SiteServer& site) {
             site.ServeBody("/spot/1", page);
             site.CloseWithoutResponse("/spot/2");
             site.ServeBody("/spot/3", "<h1>Error</h1>\n", 500);
         },
         RunOutcome::RowsWithFailures, false},
        {"stopped", [&](SiteServer& site) { site.ServeBody("/spot/1", page); }, RunOutcome::Stopped,
         true},
        {"nothing found",
         [](SiteServer& site) { site.ServeBody(SearchTarget(BuildQuery(0, 0)), "<h3>0件</h3>\n"); },
         RunOutcome::NothingFound, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SiteServer site{nullptr};
        site.ServeBody(SearchTarget(BuildQuery(0, 0)), results);
        c.setUp(site);
        for (const char* name : {"list.csv", "list.xlsx"}) {
            std::filesystem::remove(dir / name);
            EXPECT_EQ(Run(site, name, c.stopAfterFirstSpot).Outcome(), c.outcome) << name;
        }
        EXPECT_EQ(WorkbookProblems(dir / "list.xlsx", Cp932ToUtf8(ReadFileBytes(dir / "list.csv"))),
                  "");
        EXPECT_EQ(OpenXmlProblems(dir / "list.xlsx"), "");
    }
}

// Texts the workbook's own format would change unless written with care: a control character,
// the format's escape form, and a text longer than a cell holds (cut at its 32,767 characters).
TEST_F(WorkbookCellsTest, TextsTheFileFormatWouldChangeComeBackAsTheyStand) {
    const std::string longAddress(40000, 'A');
    SiteServer site{nullptr};
    site.ServeBody(SearchTarget(BuildQuery(0, 0)), "<h3>1件</h3>\n<a href=\"/spot/1\">\n");
    site.ServeBody("/spot/1",
                   "<h1>a\x01z _x0041_ _X0041_</h1>\n<th>住所</th>\n<td>\n" + longAddress + "\n");
    ASSERT_EQ(Run(site, "list.csv").Outcome(), RunOutcome::RowsWritten);
    ASSERT_EQ(Run(site, "list.xlsx").Outcome(), RunOutcome::RowsWritten);
    std::string expected = ReadFileBytes(dir / "list.csv");
    ASSERT_NE(expected.find("a\x01z _x0041_ _X0041_"), std::string::npos);
    expected.replace(expected.find(longAddress), longAddress.size(), longAddress.substr(0, 32767));
    EXPECT_EQ(WorkbookProblems(dir / "list.xlsx", Cp932ToUtf8(expected)), "");
    EXPECT_EQ(OpenXmlProblems(dir / "list.xlsx"), "");
}

}  // namespace
}  // namespace kestrova::test
