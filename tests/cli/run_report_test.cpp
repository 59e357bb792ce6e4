#include "cli/run_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrova::test {
namespace {

PageFailure Failed(PageKind kind, std::string reason) {
    return {"http://site.example/x", kind, std::move(reason)};
}

TEST(RunReport, EachEndingHasItsExitStatusAndAClosingLineThatTellsIt) {
    const std::vector<PageFailure> oneOfEach = {Failed(PageKind::Search, "connection refused"),
                                                Failed(PageKind::Spot, "HTTP 503"),
                                                Failed(PageKind::Spot, "HTTP 503")};
    struct Case {
        const char* name;
        JobOutcome outcome;
        std::int32_t rows;
        std::vector<PageFailure> failures;
        std::string error;
        bool quiet;
        bool signalled;
        int status;
        std::string line;  // the whole closing line; "" for none
    } cases[] = {
        {"rows", JobOutcome::RowsWritten, 5, {}, "", false, false, 0, "5 rows written to out.csv"},
        {"rows quiet", JobOutcome::RowsWritten, 1, {}, "", true, false, 0, ""},
        {"rows with failures", JobOutcome::RowsWithFailures, 4, oneOfEach, "", true, false, 6,
         "4 rows written to out.csv; 3 pages could not be fetched (1 search, 2 entry pages)"},
        {"failures under the rows outcome",
         JobOutcome::RowsWritten,
         1,
         {Failed(PageKind::Spot, "reset")},
         "",
         false,
         false,
         6,
         "1 row written to out.csv; 1 page could not be fetched (0 searches, 1 entry page)"},
        {"nothing found", JobOutcome::NothingFound, 0, {}, "", false, false, 1, "nothing found"},
        {"nothing found quiet", JobOutcome::NothingFound, 0, {}, "", true, false, 1, ""},
        {"unreachable", JobOutcome::SiteUnreachable, 0, oneOfEach, "", true, false, 3,
         "the site site.example could not be reached: connection refused"},
        {"another run",
         JobOutcome::OutputNotWritable,
         0,
         {},
         "another run is writing this file",
         true,
         true,
         4,
         "cannot write out.csv: another run is writing this file"},
        {"run error",
         JobOutcome::Failed,
         2,
         {},
         "disk full",
         true,
         true,
         5,
         "the run ended on an error: disk full; 2 rows written to out.csv"},
        {"stopped", JobOutcome::Stopped, 3, oneOfEach, "", true, true, 130,
         "interrupted; 3 rows kept in out.csv; 3 pages could not be fetched (1 search, 2 entry "
         "pages)"},
        {"stopped at once",
         JobOutcome::Stopped,
         0,
         {},
         "",
         false,
         true,
         130,
         "interrupted before any row was written"},
        {"signal after the last page",
         JobOutcome::RowsWritten,
         2,
         {},
         "",
         false,
         true,
         130,
         "interrupted; 2 rows kept in out.csv"},
    };
    for (const Case& c : cases) {
        JobResult result;
        result.outcome = c.outcome;
        result.rowsWritten = c.rows;
        result.failures = c.failures;
        result.error = c.error;
        RunDescription run;
        run.outputName = "out.csv";
        run.host = "site.example";
        run.quiet = c.quiet;
        run.stopSignalled = c.signalled;
        EXPECT_EQ(ExitStatusOf(result, c.signalled), c.status) << c.name;
        EXPECT_EQ(ClosingLine(result, run), c.line) << c.name;
    }
}

TEST(RunReport, AnUnreachableSiteNamesTheProxyItWasAskedThrough) {
    JobResult result;
    result.outcome = JobOutcome::SiteUnreachable;
    result.failures = {Failed(PageKind::Search, "host name not found")};
    RunDescription run;
    run.host = "site.example";
    run.proxy = "http://proxy.example:3128";
    EXPECT_EQ(ClosingLine(result, run),
              "the site site.example (through the proxy http://proxy.example:3128) could not be "
              "reached: host name not found");
}

}  // namespace
}  // namespace kestrova::test
