/*
 * Runs outside programs on a workbook and hands back what they print as the problem text, where
 * empty means nothing was found. Both cell comparisons go through one Python script, with the
 * expected cells coming from a temporary CSV or a second workbook. The format check runs a
 * separate validator once per Office version and joins the failing reports.
 */
#include "tests/support/workbook_check.h"

#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace kestrova::test {
namespace {

std::string CheckedProblems(const std::filesystem::path& workbook,
                            const std::filesystem::path& expected) {
    const TempFolder dir;
    ChildOptions options;
    options.stdoutFile = dir / "problems";
    options.stderrFile = dir / "problems";
    const int status = RunToEnd(
        KESTROVA_PYTHON, {KESTROVA_CHECK_WORKBOOK, workbook.string(), expected.string()}, options);
    const std::string problems = ReadFileBytes(dir / "problems");
    // A script that fails without printing would otherwise return the empty text that means
    // success.
    if (status != 0 && problems.empty())
        return "the workbook check ended with status " + std::to_string(status);
    return problems;
}

}  // namespace

std::string OpenXmlProblems(const std::filesystem::path& workbook) {
    const std::filesystem::path validator = KESTROVA_OOXML_VALIDATE;
    // A missing validator is itself returned as a problem, so a skipped check cannot pass for zero
    // errors.
    if (validator.empty() || !std::filesystem::exists(validator))
        return "the Open XML validator (npm's @ooxml-tools/validate) is not installed: "
               "tools/test installs it";
    std::string problems;
    for (const char* version : {"Office2007", "Microsoft365"}) {
        const TempFolder dir;
        ChildOptions options;
        options.stdoutFile = dir / "report";
        options.stderrFile = dir / "report";
        const int status =
            RunToEnd(validator, {"--ov", version, "--of", "pretty", workbook.string()}, options);
        const std::string report = ReadFileBytes(dir / "report");
        // Both signs of success are required; "Found 10 errors" does not match, because "Found "
        // must stand directly before the 0.
        if (status != 0 || report.find("Found 0 errors") == std::string::npos)
            problems += std::string("as ") + version + " (status " + std::to_string(status) +
                        "): " + report + "\n";
    }
    return problems;
}

std::string WorkbookProblems(const std::filesystem::path& workbook,
                             const std::string& expectedCells) {
    // The folder has to outlive the check, since the script reads the CSV from it.
    const TempFolder dir;
    WriteFileBytes(dir / "expected.csv", expectedCells);
    return CheckedProblems(workbook, dir / "expected.csv");
}

std::string WorkbookProblemsAgainst(const std::filesystem::path& workbook,
                                    const std::filesystem::path& other) {
    return CheckedProblems(workbook, other);
}

}  // namespace kestrova::test
