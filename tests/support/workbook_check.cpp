/*
 * Has a Python script compare the workbook with a temporary copy of the expected CSV and returns
 * whatever the script printed.
 */
#include "tests/support/workbook_check.h"

#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace kestrova::test {

std::string WorkbookProblems(const std::filesystem::path& workbook,
                             const std::string& expectedCsv) {
    const TempFolder dir;
    WriteFileBytes(dir / "expected.csv", expectedCsv);
    ChildOptions options;
    options.stdoutFile = dir / "problems";
    options.stderrFile = dir / "problems";
    const int status = RunToEnd(
        KESTROVA_PYTHON,
        {KESTROVA_CHECK_WORKBOOK, workbook.string(), (dir / "expected.csv").string()}, options);
    const std::string problems = ReadFileBytes(dir / "problems");
    // Empty text means a match to the caller, so a silent failure must yield words: a script ended
    // by SIGKILL gives status 137.
    if (status != 0 && problems.empty())
        return "the workbook check ended with status " + std::to_string(status);
    return problems;
}

}  // namespace kestrova::test
