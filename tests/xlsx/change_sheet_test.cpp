// The report sheet 前回との違い of two harvests of the simulated site, before and after it changed,
// read back by openpyxl and LibreOffice Calc (check_change_sheet.py) against the CSV file's
// companion report; and an earlier harvest read back from a workbook Calc saved again.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "output/change_report.h"
#include "output/harvest_reader.h"
#include "run/run.h"
#include "tests/support/child_process.h"
#include "tests/support/observers.h"
#include "tests/support/run_settings.h"
#include "tests/support/temp_folder.h"
#include "tests/support/workbook_check.h"
#include "testsite/site_server.h"

namespace kestrova::test {
namespace {

using testsite::SiteServer;

class ChangeSheetTest : public ::testing::Test {
  protected:
    RunResult Run(const SiteServer& site, const std::filesystem::path& output) {
        const EngineSettings settings = FastRunSettings(site.Host(), dir.Path(), output);
        NullObserver observer;
        return CarryOutRun(
            settings, MakeSelection(std::vector<std::int32_t>{0}, std::vector<std::int32_t>{0}),
            observer, NoStop());
    }

    // What the readers found wrong in the workbook's report sheet.
    std::string SheetProblems(const std::filesystem::path& workbook,
                              const std::filesystem::path& expected) {
        ChildOptions options;
        options.stdoutFile = dir / "problems";
        options.stderrFile = dir / "problems";
        const int status = RunToEnd(KESTROVA_PYTHON,
                                    {KESTROVA_CHECK_CHANGE_SHEET, "--calc", KESTROVA_SOFFICE,
                                     workbook.string(), expected.string()},
                                    options);
        const std::string problems = ReadFileBytes(dir / "problems");
        return status != 0 && problems.empty() ? "the check ended with " + std::to_string(status)
                                               : problems;
    }

    TempFolder dir;
};

TEST_F(ChangeSheetTest, TheReportSheetHoldsTheCompanionsRowsWithNotesOnTheChangedCells) {
    std::optional<SiteServer> site(std::in_place);
    const int port = site->Port();
    ASSERT_EQ(Run(*site, dir / "list.csv").Outcome(), RunOutcome::RowsWritten);
    ASSERT_EQ(Run(*site, dir / "list.xlsx").Outcome(), RunOutcome::RowsWritten);
    std::filesystem::copy_file(dir / "list.csv", dir / "before.csv");
    static const testsite::SiteModel changed(
        testsite::SiteOptions{.changedSinceLastHarvest = true});
    site.reset();
    site.emplace(&changed, port);
    ASSERT_TRUE(Run(*site, dir / "list.csv").changes);
    ASSERT_TRUE(Run(*site, dir / "list.xlsx").changes);
    const std::filesystem::path companion = dir / "list_前回との違い.csv";
    EXPECT_EQ(SheetProblems(dir / "list.xlsx", companion), "");
    // Both sheets, the notes on the changed cells and their fills, as Excel's own validator reads
    // them.
    EXPECT_EQ(OpenXmlProblems(dir / "list.xlsx"), "");

    // The same report from the two files alone, as a workbook of its own.
    const FilesCompared compared =
        CompareHarvestFiles(dir / "before.csv", dir / "list.xlsx", dir / "report.xlsx");
    ASSERT_EQ(compared.end, FilesCompared::End::Written) << compared.error;
    EXPECT_EQ(SheetProblems(dir / "report.xlsx", companion), "");
    EXPECT_EQ(OpenXmlProblems(dir / "report.xlsx"), "");
}

// Calc saves a workbook with shared strings and formula results of its own: the harvest it holds
// is read back as the same rows.
TEST_F(ChangeSheetTest, AWorkbookSavedAgainByCalcReadsBackAsTheSameHarvest) {
    const SiteServer site;
    ASSERT_EQ(Run(site, dir / "list.xlsx").Outcome(), RunOutcome::RowsWritten);
    const std::string profile = "-env:UserInstallation=file://" + (dir / "profile").string();
    ASSERT_EQ(RunToEnd(KESTROVA_SOFFICE,
                       {profile, "--headless", "--norestore", "--convert-to", "xlsx", "--outdir",
                        (dir / "saved").string(), (dir / "list.xlsx").string()},
                       ChildOptions{{}, dir / "soffice.log", dir / "soffice.log", false}),
              0);
    const HarvestRead original = ReadHarvest(dir / "list.xlsx");
    const HarvestRead saved = ReadHarvest(dir / "saved" / "list.xlsx");
    ASSERT_EQ(saved.look, HarvestLook::Harvest) << saved.whyNot;
    ASSERT_EQ(saved.harvest->rows.size(), original.harvest->rows.size());
    for (std::size_t i = 0; i < saved.harvest->rows.size(); ++i)
        EXPECT_EQ(saved.harvest->rows[i].Fields(), original.harvest->rows[i].Fields()) << i;
    EXPECT_NE(ReadFileBytes(dir / "saved" / "list.xlsx").find("sharedStrings"), std::string::npos);
}

}  // namespace
}  // namespace kestrova::test
