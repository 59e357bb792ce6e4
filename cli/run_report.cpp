#include "cli/run_report.h"

namespace kestrova {
namespace {

std::string Count(std::int64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// "; 3 pages could not be fetched (1 search, 2 entry pages)", or nothing.
std::string FailedPages(const RunResult& result) {
    if (result.failures.empty())
        return {};
    return "; " + Count(static_cast<std::int64_t>(result.failures.size()), "page", "pages") +
           " could not be fetched (" + Count(result.FailedSearches(), "search", "searches") + ", " +
           Count(result.FailedSpots(), "entry page", "entry pages") + ")";
}

std::string Site(const RunDescription& run) {
    return run.proxy.empty() ? run.host : run.host + " (through the proxy " + run.proxy + ")";
}

}  // namespace

int ExitStatusOf(RunOutcome outcome) {
    switch (outcome) {
        case RunOutcome::RowsWritten:
            return exit_status::kRowsWritten;
        case RunOutcome::RowsWithFailures:
            return exit_status::kRowsWithFailures;
        case RunOutcome::NothingFound:
            return exit_status::kNothingFound;
        case RunOutcome::SiteUnreachable:
            return exit_status::kSiteUnreachable;
        case RunOutcome::SearchesFailed:
            return exit_status::kSearchesFailed;
        case RunOutcome::OutputNotWritable:
            return exit_status::kOutputNotWritable;
        case RunOutcome::Stopped:
            return exit_status::kInterrupted;
        case RunOutcome::Failed:
            return exit_status::kRunError;
    }
    return exit_status::kRunError;
}

std::string ClosingLine(const RunResult& result, const RunDescription& run) {
    const std::string rows = Count(result.rowsWritten, "row", "rows");
    switch (result.Outcome()) {
        case RunOutcome::OutputNotWritable:
            return "cannot write " + run.outputName + ": " +
                   (result.error.empty() ? "it cannot be opened for writing" : result.error);
        case RunOutcome::Failed:
            return "the run ended on an error: " + result.error + "; " + rows + " written to " +
                   run.outputName + FailedPages(result);
        case RunOutcome::Stopped:
            if (result.rowsWritten == 0)
                return "interrupted before any row was written" + FailedPages(result);
            return "interrupted; " + rows + " kept in " + run.outputName + FailedPages(result);
        case RunOutcome::RowsWritten:
            return run.quiet ? std::string() : rows + " written to " + run.outputName;
        case RunOutcome::RowsWithFailures:
            return rows + " written to " + run.outputName + FailedPages(result);
        case RunOutcome::SiteUnreachable:
            return "the site " + Site(run) +
                   " could not be reached: " + result.failures.front().reason;
        case RunOutcome::SearchesFailed:
            return "the site " + Site(run) + " answered, but no search could be fetched: " +
                   result.FirstAnsweredFailure()->reason;
        case RunOutcome::NothingFound:
            break;
    }
    return run.quiet ? std::string() : "nothing found";
}

int ReportRunEnd(const RunResult& result, const RunDescription& run, std::FILE* err) {
    const std::string line = ClosingLine(result, run);
    if (!line.empty()) {
        std::fprintf(err, "kestrova-fetch: %s\n", line.c_str());
        std::fflush(err);
    }
    return ExitStatusOf(result.Outcome());
}

}  // namespace kestrova
