#include "cli/run_report.h"

namespace kestrova {
namespace {

std::string Count(std::int64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// "; 3 pages could not be fetched (1 search, 2 entry pages)", or nothing.
std::string FailedPages(const JobResult& result) {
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

int ExitStatusOf(const JobResult& result, bool stopSignalled) {
    switch (result.outcome) {
        case JobOutcome::OutputNotWritable:
            return exit_status::kOutputNotWritable;
        case JobOutcome::Failed:
            return exit_status::kRunError;
        default:
            break;
    }
    if (stopSignalled || result.outcome == JobOutcome::Stopped)
        return exit_status::kInterrupted;
    if (result.rowsWritten > 0)
        return result.failures.empty() ? exit_status::kRowsWritten : exit_status::kRowsWithFailures;
    return result.failures.empty() ? exit_status::kNothingFound : exit_status::kSiteUnreachable;
}

std::string ClosingLine(const JobResult& result, const RunDescription& run) {
    const std::string rows = Count(result.rowsWritten, "row", "rows");
    switch (ExitStatusOf(result, run.stopSignalled)) {
        case exit_status::kOutputNotWritable:
            return "cannot write " + run.outputName + ": " +
                   (result.error.empty() ? "it cannot be opened for writing" : result.error);
        case exit_status::kRunError:
            return "the run ended on an error: " + result.error + "; " + rows + " written to " +
                   run.outputName + FailedPages(result);
        case exit_status::kInterrupted:
            if (result.rowsWritten == 0)
                return "interrupted before any row was written" + FailedPages(result);
            return "interrupted; " + rows + " kept in " + run.outputName + FailedPages(result);
        case exit_status::kRowsWritten:
            return run.quiet ? std::string() : rows + " written to " + run.outputName;
        case exit_status::kRowsWithFailures:
            return rows + " written to " + run.outputName + FailedPages(result);
        case exit_status::kSiteUnreachable:
            return "the site " + Site(run) +
                   " could not be reached: " + result.failures.front().reason;
        default:
            return run.quiet ? std::string() : "nothing found";
    }
}

int ReportRunEnd(const JobResult& result, const RunDescription& run, std::FILE* err) {
    const std::string line = ClosingLine(result, run);
    if (!line.empty()) {
        std::fprintf(err, "kestrova-fetch: %s\n", line.c_str());
        std::fflush(err);
    }
    return ExitStatusOf(result, run.stopSignalled);
}

}  // namespace kestrova
