// Two harvests of the simulated site, before and after it changed (an entry gone, one new, a new
// phone number, a new 更新日 alone, an entry listed twice), into a CSV file and a workbook: the
// report's rows, a first harvest, a stopped run and a resumed one.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/cp932.h"
#include "output/change_report.h"
#include "output/harvest_reader.h"
#include "run/run.h"
#include "tests/support/observers.h"
#include "tests/support/run_settings.h"
#include "tests/support/temp_folder.h"
#include "testsite/site_server.h"

namespace kestrova::test {
namespace {

using testsite::SiteModel;
using testsite::SiteServer;

const SiteModel& ChangedSite() {
    static const SiteModel model(testsite::SiteOptions{.changedSinceLastHarvest = true});
    return model;
}

// "kind code changed-names" for each row of a companion report.
std::vector<std::string> CompanionRows(const std::filesystem::path& path) {
    std::vector<std::string> rows;
    const std::string text = Cp932ToUtf8(ReadFileBytes(path));
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        const std::vector<std::string> fields = CsvFields(text.substr(start, end - start));
        EXPECT_EQ(fields.size(), 19U);
        rows.push_back(fields.front() + " " + fields[1] + " " + fields.back());
        start = end + 2;
    }
    return rows;
}

std::vector<std::string> ExpectedReport() {
    const auto& before = testsite::DefaultSiteModel().Entries();
    return {"区分 会社コード 変更した項目",       std::string("新規 ") + testsite::kNewSpotId + " ",
            "新規 " + before[0].id + " ",         "削除 " + before[5].id + " ",
            "変更 " + before[1].id + " 電話番号", "更新日のみ " + before[2].id + " 更新日"};
}

class ChangeReportRunTest : public ::testing::Test {
  protected:
    ChangeReportRunTest() {
        site.emplace(&testsite::DefaultSiteModel());
        port = site->Port();
    }

    // The site as the next harvest finds it, on the same address (the page URLs are the key).
    void SiteChanges() {
        site.reset();
        site.emplace(&ChangedSite(), port);
    }

    RunResult Run(const std::filesystem::path& output, bool resume = false,
                  std::optional<int> stopAfterSpots = std::nullopt, bool compare = true) {
        EngineSettings settings = FastRunSettings(site->Host(), dir.Path(), output);
        settings.journalFolder = dir / "state";
        settings.resume = resume;
        settings.compare = compare;
        RecordingObserver observer;
        int spots = 0;
        observer.onCall = [&](const std::string& call) {
            spots += call.starts_with("spot ") ? 1 : 0;
            if (stopAfterSpots && spots >= *stopAfterSpots)
                observer.stop.Raise();
        };
        return CarryOutRun(
            settings, MakeSelection(std::vector<std::int32_t>{0}, std::vector<std::int32_t>{0}),
            observer, observer.stop);
    }

    TempFolder dir;
    std::optional<SiteServer> site;
    int port = 0;
};

TEST_F(ChangeReportRunTest, ASecondHarvestReportsWhatChangedAndTheCsvFileStaysAsItIs) {
    const RunResult first = Run(dir / "list.csv");
    ASSERT_EQ(first.Outcome(), RunOutcome::RowsWritten);
    EXPECT_FALSE(first.changes);  // a first harvest says nothing about changes
    EXPECT_FALSE(std::filesystem::exists(dir / "list_前回との違い.csv"));

    SiteChanges();
    const RunResult second = Run(dir / "list.csv");
    ASSERT_EQ(second.Outcome(), RunOutcome::RowsWritten) << second.problem.text;
    ASSERT_TRUE(second.changes);
    EXPECT_EQ(*second.changes, (ChangeCounts{2, 1, 1, 1}));
    EXPECT_EQ(second.changeReport, dir / "list_前回との違い.csv");
    EXPECT_EQ(CompanionRows(dir / "list_前回との違い.csv"), ExpectedReport());
    EXPECT_FALSE(second.earlierHarvestTime.empty());
    // The CSV file is what a first harvest of the changed site writes.
    ASSERT_EQ(Run(dir / "fresh.csv").Outcome(), RunOutcome::RowsWritten);
    EXPECT_EQ(ReadFileBytes(dir / "list.csv"), ReadFileBytes(dir / "fresh.csv"));
    EXPECT_TRUE(std::filesystem::is_empty(dir / "state"));  // no copy left after a whole run
}

TEST_F(ChangeReportRunTest, AWorkbookGetsTheReportAsItsSecondSheetUnlessTheRunSaysNo) {
    ASSERT_EQ(Run(dir / "list.xlsx").Outcome(), RunOutcome::RowsWritten);
    SiteChanges();
    const RunResult unasked = Run(dir / "unasked.xlsx", false, std::nullopt, false);
    EXPECT_FALSE(unasked.changes);
    const RunResult second = Run(dir / "list.xlsx");
    ASSERT_EQ(second.Outcome(), RunOutcome::RowsWritten) << second.problem.text;
    ASSERT_TRUE(second.changes);
    EXPECT_EQ(*second.changes, (ChangeCounts{2, 1, 1, 1}));
    EXPECT_EQ(second.changeReport, dir / "list.xlsx");
    // The new workbook's first sheet is a harvest again, compared with nothing changed since.
    const HarvestRead read = ReadHarvest(dir / "list.xlsx");
    ASSERT_EQ(read.look, HarvestLook::Harvest) << read.whyNot;
    EXPECT_EQ(read.harvest->rows.size(), ChangedSite().SearchHits(0, 0).size());
}

TEST_F(ChangeReportRunTest, AFileThatIsNoHarvestMakesNoReport) {
    WriteFileBytes(dir / "list.csv", "a letter, not a harvest\r\n");
    const RunResult run = Run(dir / "list.csv");
    ASSERT_EQ(run.Outcome(), RunOutcome::RowsWritten);
    EXPECT_FALSE(run.changes);
    EXPECT_FALSE(std::filesystem::exists(dir / "list_前回との違い.csv"));
}

// The stopped run leaves partial rows in the CSV file (and the workbook untouched); its resume
// compares with the harvest the file held when the stopped run began.
TEST_F(ChangeReportRunTest, AStoppedRunMakesNoReportAndItsResumeComparesWithTheSameHarvest) {
    for (const char* name : {"list.csv", "list.xlsx"}) {
        site.reset();
        site.emplace(&testsite::DefaultSiteModel(), port);
        ASSERT_EQ(Run(dir / name).Outcome(), RunOutcome::RowsWritten);
        SiteChanges();
        const RunResult stopped = Run(dir / name, false, 3);
        ASSERT_EQ(stopped.Outcome(), RunOutcome::Stopped) << name;
        EXPECT_FALSE(stopped.changes) << name;
        EXPECT_FALSE(std::filesystem::exists(dir / "list_前回との違い.csv")) << name;
        const RunResult resumed = Run(dir / name, true);
        ASSERT_EQ(resumed.Outcome(), RunOutcome::RowsWritten) << name << resumed.problem.text;
        ASSERT_TRUE(resumed.changes) << name;
        EXPECT_EQ(*resumed.changes, (ChangeCounts{2, 1, 1, 1})) << name;
        if (FormatOfPath(name) == OutputFormat::Csv) {
            EXPECT_EQ(CompanionRows(dir / "list_前回との違い.csv"), ExpectedReport());
            std::filesystem::remove(dir / "list_前回との違い.csv");
        }
        EXPECT_TRUE(std::filesystem::is_empty(dir / "state")) << name;
    }
}

// Starting afresh after a stop compares with the harvest the stopped run replaced, not with the
// rows the stop left in the file.
TEST_F(ChangeReportRunTest, AFreshStartAfterAStopComparesWithTheHarvestTheStopReplaced) {
    ASSERT_EQ(Run(dir / "list.csv").Outcome(), RunOutcome::RowsWritten);
    SiteChanges();
    ASSERT_EQ(Run(dir / "list.csv", false, 3).Outcome(), RunOutcome::Stopped);
    const RunResult fresh = Run(dir / "list.csv");
    ASSERT_EQ(fresh.Outcome(), RunOutcome::RowsWritten) << fresh.problem.text;
    ASSERT_TRUE(fresh.changes);
    EXPECT_EQ(*fresh.changes, (ChangeCounts{2, 1, 1, 1}));
    EXPECT_EQ(CompanionRows(dir / "list_前回との違い.csv"), ExpectedReport());
}

}  // namespace
}  // namespace kestrova::test
