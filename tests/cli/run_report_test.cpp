#include "cli/run_report.h"

#include <gtest/gtest.h>

#include <csignal>

#include <string>
#include <vector>

namespace kestrova::test {
namespace {

// Every failure gets the same URL, so the counts expected below are per list entry: three failures
// with one address still read as "3 pages". Unless a case passes true, the failure counts as one
// where the site did answer.
PageFailure Failed(PageKind kind, std::string reason, bool unreachable = false) {
    return {"http://site.example/x", kind, std::move(reason), unreachable};
}

TEST(RunReport, EachEndingHasItsExitStatusAndAClosingLineThatTellsIt) {
    const PageFailure refused = Failed(PageKind::Search, "connection refused", true);
    const std::vector<PageFailure> oneOfEach = {refused, Failed(PageKind::Spot, "HTTP 503"),
                                                Failed(PageKind::Spot, "HTTP 503")};
    const std::vector<ShortPage> shortOnes = {{"http://site.example/s1", PageKind::Search, 12, 10},
                                              {"http://site.example/s2", PageKind::Search, 3, 0},
                                              {"http://site.example/spot/4", PageKind::Spot}};
    const struct {
        const char* name;
        RunResult result;
        bool quiet;
        int status;
        std::string line;  // the whole closing line; "" for none
    } cases[] = {
        {"rows", {.rowsWritten = 5}, false, 0, "5 rows written to out.csv"},
        {"rows quiet", {.rowsWritten = 1}, true, 0, ""},
        {"rows with failures",
         {.rowsWritten = 4, .failures = oneOfEach},
         true,
         6,
         "4 rows written to out.csv; 3 pages could not be fetched (1 search, 2 entry pages)"},
        {"one row, one failed entry page",
         {.rowsWritten = 1, .failures = {Failed(PageKind::Spot, "reset")}},
         false,
         6,
         "1 row written to out.csv; 1 page could not be fetched (0 searches, 1 entry page)"},
        {"nothing found", {}, false, 1, "nothing found"},
        // A cron job's mail shows it.
        {"nothing found quiet", {}, true, 1, "nothing found"},
        {"unreachable",
         {.failures = {refused, refused}},
         true,
         3,
         "the site site.example could not be reached: connection refused"},
        {"searches answered with errors",
         {.failures = {refused, Failed(PageKind::Search, "HTTP 500")}},
         true,
         7,
         "the site site.example answered, but no search could be fetched: HTTP 500"},
        {"no entry page fetched",
         {.rowsHeldBack = 2,
          .failures = {Failed(PageKind::Spot, "HTTP 503"), Failed(PageKind::Spot, "HTTP 503")}},
         true,
         6,
         "no entry page could be fetched (2 entry pages: HTTP 503); out.csv was left as it was; "
         "--resume tries them again"},
        {"outage outlasted the limit",
         {.end = RunEnd::GaveUp,
          .problem = {RunError::SiteAway, "connection refused"},
          .rowsWritten = 7},
         true,
         3,
         "the site site.example stopped answering and could not be reached within the outage "
         "limit: connection refused; 7 rows kept in out.csv"},
        {"outage from the start",
         {.end = RunEnd::GaveUp, .problem = {RunError::SiteAway, "host name not found"}},
         false,
         3,
         "the site site.example could not be reached within the outage limit: host name not "
         "found"},
        {"short pages, quiet",
         {.rowsWritten = 3, .shortPages = shortOnes},
         true,
         0,
         "3 rows written to out.csv; 2 searches cut short (5 entry pages missing); 1 page was "
         "not an entry page"},
        {"short search, nothing found",
         {.shortPages = {shortOnes[0]}},
         true,
         1,
         "nothing found; 1 search cut short (2 entry pages missing)"},
        {"another run",
         {.end = RunEnd::NotStarted,
          .problem = {RunError::OutputBusy, "another run is writing this file"}},
         true,
         4,
         "cannot write out.csv: another run is writing this file"},
        {"run error",
         {.end = RunEnd::Failed,
          .problem = {RunError::OutputNotWritten, "disk full"},
          .rowsWritten = 2},
         true,
         5,
         "the run ended on an error: disk full; 2 rows written to out.csv"},
        {"stopped",
         {.end = RunEnd::Stopped, .rowsWritten = 3, .failures = oneOfEach},
         true,
         130,
         "interrupted; 3 rows kept in out.csv; 3 pages could not be fetched (1 search, 2 entry "
         "pages)"},
        {"stopped at once",
         {.end = RunEnd::Stopped},
         false,
         130,
         "interrupted before any row was written"},
        {"stop after the last page",
         {.end = RunEnd::Stopped, .rowsWritten = 2},
         false,
         130,
         "interrupted; 2 rows kept in out.csv"},
    };
    for (const auto& c : cases) {
        RunDescription run;
        run.outputName = "out.csv";
        run.host = "site.example";
        run.quiet = c.quiet;
        EXPECT_EQ(ExitStatusOf(c.result.Outcome(), StopCause::Interrupt), c.status) << c.name;
        EXPECT_EQ(ClosingLine(c.result, run), c.line) << c.name;
    }
}

// A copy that was never told its site tried the build's default: the line says how to name one.
TEST(RunReport, AnUnreachableDefaultSiteSaysHowToNameTheSite) {
    RunResult result;
    result.failures = {Failed(PageKind::Search, "connection refused", true)};
    RunDescription run;
    run.outputName = "out.csv";
    run.host = "127.0.0.1:8470";
    run.defaultSite = true;
    EXPECT_EQ(ClosingLine(result, run),
              "the site 127.0.0.1:8470 could not be reached: connection refused; no site is set, "
              "so this copy's default was tried: name the directory site with --host HOST or a "
              "Host= line in tvr.ini (kestrova-fetch --version names the file)");
    run.defaultSite = false;
    EXPECT_EQ(ClosingLine(result, run),
              "the site 127.0.0.1:8470 could not be reached: connection refused");
}

// 128 + the number of the signal that stopped the run; only a stopped run tells it.
TEST(RunReport, AStoppedRunsExitStatusNamesTheSignal) {
    // None stands for a stopped run without a recorded signal; it falls back to the same 130 as
    // Interrupt.
    const struct {
        StopCause cause;
        int stopped;
    } cases[] = {
        {StopCause::Interrupt, 128 + SIGINT},
        {StopCause::HangUp, 128 + SIGHUP},
        {StopCause::Terminate, 128 + SIGTERM},
        {StopCause::None, 130},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExitStatusOf(RunOutcome::Stopped, c.cause), c.stopped);
        // A cause may be set although the run ended another way; success and an unreachable site
        // must keep their own status.
        EXPECT_EQ(ExitStatusOf(RunOutcome::RowsWritten, c.cause), 0);
        EXPECT_EQ(ExitStatusOf(RunOutcome::SiteUnreachable, c.cause), 3);
    }
}

TEST(RunReport, AnUnreachableSiteNamesTheProxyItWasAskedThrough) {
    RunResult result;
    result.failures = {Failed(PageKind::Search, "host name not found", true)};
    // No output name is set, since this line doesn't mention the file. The table above leaves the
    // proxy unset and expects the same sentence without the parenthesis.
    RunDescription run;
    run.host = "site.example";
    run.proxy = "http://proxy.example:3128";
    EXPECT_EQ(ClosingLine(result, run),
              "the site site.example (through the proxy http://proxy.example:3128) could not be "
              "reached: host name not found");
}

}  // namespace
}  // namespace kestrova::test
