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
        std::int32_t rows;
        std::vector<PageFailure> failures;
        std::string error;
        bool outputNotWritable;
        bool stopRequested;
        bool quiet;
        int status;
        std::string line;  // the whole closing line; "" for none
    } cases[] = {
        {"rows", 5, {}, "", false, false, false, 0, "5 rows written to out.csv"},
        {"rows quiet", 1, {}, "", false, false, true, 0, ""},
        {"rows with failures", 4, oneOfEach, "", false, false, true, 6,
         "4 rows written to out.csv; 3 pages could not be fetched (1 search, 2 entry pages)"},
        {"one row, one failed entry page",
         1,
         {Failed(PageKind::Spot, "reset")},
         "",
         false,
         false,
         false,
         6,
         "1 row written to out.csv; 1 page could not be fetched (0 searches, 1 entry page)"},
        {"nothing found", 0, {}, "", false, false, false, 1, "nothing found"},
        {"nothing found quiet", 0, {}, "", false, false, true, 1, ""},
        {"unreachable", 0, oneOfEach, "", false, false, true, 3,
         "the site site.example could not be reached: connection refused"},
        {"another run",
         0,
         {},
         "another run is writing this file",
         true,
         true,
         true,
         4,
         "cannot write out.csv: another run is writing this file"},
        {"run error",
         2,
         {},
         "disk full",
         false,
         true,
         true,
         5,
         "the run ended on an error: disk full; 2 rows written to out.csv"},
        {"stopped", 3, oneOfEach, "", false, true, true, 130,
         "interrupted; 3 rows kept in out.csv; 3 pages could not be fetched (1 search, 2 entry "
         "pages)"},
        {"stopped at once",
         0,
         {},
         "",
         false,
         true,
         false,
         130,
         "interrupted before any row was written"},
        {"stop after the last page",
         2,
         {},
         "",
         false,
         true,
         false,
         130,
         "interrupted; 2 rows kept in out.csv"},
    };
    for (const Case& c : cases) {
        RunResult result;
        result.rowsWritten = c.rows;
        result.failures = c.failures;
        result.error = c.error;
        result.outputNotWritable = c.outputNotWritable;
        result.stopRequested = c.stopRequested;
        RunDescription run;
        run.outputName = "out.csv";
        run.host = "site.example";
        run.quiet = c.quiet;
        EXPECT_EQ(ExitStatusOf(result.Outcome()), c.status) << c.name;
        EXPECT_EQ(ClosingLine(result, run), c.line) << c.name;
    }
}

TEST(RunReport, AnUnreachableSiteNamesTheProxyItWasAskedThrough) {
    RunResult result;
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
