// A harvest into a workbook through the window: every cell the site's text, the spreadsheet
// traps of 北海道 × 代理店 included, read back by openpyxl.
#include "run_fixture.h"
#include "tests/support/workbook_check.h"

namespace kestrova::test {
namespace {

TEST_F(WindowRunTest, AWorkbookHarvestHoldsTheSitesTextInEveryCell) {
    ShownWindow();
    Tick({{0, 0}, {1, 0}});
    dialogs_.answers = {MessageAnswer::No};
    Start(OutputFile("一覧.xlsx"));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(LastResult().Outcome(), RunOutcome::RowsWritten);
    EXPECT_EQ(WorkbookProblems(OutputFile("一覧.xlsx"), ExpectedCells({0, 1}, {0})), "");
}

}  // namespace
}  // namespace kestrova::test
