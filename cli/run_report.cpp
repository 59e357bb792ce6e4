/*
 * Turns a finished run's result into lines on a stream and a status for the shell. ReportRunEnd is
 * the way in: it gathers the lines, prints those that are not empty and returns the status. The
 * helpers for extra facts give a clause that starts with "; " or is empty, so ClosingLine joins
 * them without separators of its own. ClosingLine and ExitStatusOf each switch on the run's
 * outcome, so a new outcome needs a case in both.
 */
#include "cli/run_report.h"

#include "common/path_text.h"

namespace kestrova {
namespace {

// Only exactly 1 takes the singular: 0 gives "0 rows". The words may carry a verb too, as in "page
// was" and "pages were".
std::string Count(std::int64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// "; 3 pages could not be fetched (1 search, 2 entry pages)", or nothing.
std::string FailedPages(const RunResult& result) {
    if (result.failures.empty())
        return {};
    // Both kinds are named even when one is zero: two failed entry pages alone read "2 pages could
    // not be fetched (0 searches, 2 entry pages)".
    return "; " + Count(static_cast<std::int64_t>(result.failures.size()), "page", "pages") +
           " could not be fetched (" + Count(result.FailedSearches(), "search", "searches") + ", " +
           Count(result.FailedSpots(), "entry page", "entry pages") + ")";
}

// "; 1 search cut short (2 entry pages missing); 1 page was not an entry page", or nothing.
std::string ShortPages(const RunResult& result) {
    std::string text;
    // Missing entry pages are told only inside this clause, so their count goes unmentioned when
    // no search was cut short.
    if (result.ShortSearches() > 0)
        text += "; " + Count(result.ShortSearches(), "search", "searches") + " cut short (" +
                Count(result.MissingSpots(), "entry page", "entry pages") + " missing)";
    if (result.NotEntryPages() > 0)
        text +=
            "; " + Count(result.NotEntryPages(), "page was", "pages were") + " not an entry page";
    return text;
}

// "; the site's lists changed since the interrupted run: 2 entries newly listed, 1 no longer".
std::string ListChangesText(const RunResult& result) {
    if (!result.listChanges.Any())
        return {};
    return "; the site's lists changed since the interrupted run: " +
           Count(result.listChanges.added, "entry", "entries") + " newly listed, " +
           std::to_string(result.listChanges.gone) + " no longer listed";
}

// "; 2 texts were longer than a workbook cell holds and were cut to 32,767 characters".
std::string TextsCutText(const RunResult& result) {
    if (result.textsCut == 0)
        return {};
    return "; " + Count(result.textsCut, "text was", "texts were") +
           " longer than a workbook cell holds and cut to 32,767 characters";
}

// What to do when the site tried was only the build's default: no site was ever named.
std::string NoSiteNamed(const RunDescription& run) {
    return run.defaultSite ? "; no site is set, so this copy's default was tried: name the "
                             "directory site with --host HOST or a Host= line in tvr.ini "
                             "(kestrova-fetch --version names the file)"
                           : std::string();
}

std::string Site(const RunDescription& run) {
    return run.proxy.empty() ? run.host : run.host + " (through the proxy " + run.proxy + ")";
}

}  // namespace

// `stopCause` counts only for a stopped run: Terminate gives 143, and None falls back to 130. For
// other outcomes it is ignored.
int ExitStatusOf(RunOutcome outcome, StopCause stopCause) {
    switch (outcome) {
        case RunOutcome::RowsWritten:
            return exit_status::kRowsWritten;
        case RunOutcome::RowsWithFailures:
        case RunOutcome::SpotsFailed:  // as before the old file was kept: some pages failed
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
            return ExitStatusOfStop(stopCause);
        case RunOutcome::Failed:
            return exit_status::kRunError;
    }
    // Reached only by a value outside the named outcomes. Without a default label, the compiler
    // can warn when a new outcome has no case.
    return exit_status::kRunError;
}

std::string ClosingLine(const RunResult& result, const RunDescription& run) {
    const std::string rows = Count(result.rowsWritten, "row", "rows");
    // Built before the switch because most endings append it. Being empty also means there is
    // nothing extra to tell, which the quiet test below relies on.
    const std::string told =
        FailedPages(result) + ShortPages(result) + TextsCutText(result) + ListChangesText(result);
    switch (result.Outcome()) {
        case RunOutcome::OutputNotWritable:
            // The fallback keeps the line from ending in a bare colon when the problem came
            // without a text.
            return "cannot write " + run.outputName + ": " +
                   (result.problem.text.empty() ? "it cannot be opened for writing"
                                                : result.problem.text);
        case RunOutcome::Failed:
            // The workbook is written whole at the end: none of its rows reached the file.
            if (result.problem.kind == RunError::OutputNotKept)
                return "the new workbook could not be saved (" + result.problem.text + "); " +
                       run.outputName + " is unchanged, and its " + rows +
                       " are kept in the run's journal: --resume saves them without fetching "
                       "their pages again" +
                       told;
            return "the run ended on an error: " + result.problem.text + "; " + rows +
                   " written to " + run.outputName + told;
        case RunOutcome::Stopped:
            // With no rows the output is not named, since the line could not say that anything was
            // kept there.
            if (result.rowsWritten == 0)
                return "interrupted before any row was written" + told;
            return "interrupted; " + rows + " kept in " + run.outputName + told;
        case RunOutcome::RowsWritten:
            // Silence needs all three: quiet, no extra clause and nothing printed earlier. A quiet
            // run of 12 rows with one text cut still gets its line. The empty string makes
            // ReportRunEnd skip it.
            return run.quiet && told.empty() && !run.printedBefore
                       ? std::string()
                       : rows + " written to " + run.outputName + told;
        case RunOutcome::RowsWithFailures:
            return rows + " written to " + run.outputName + told;
        case RunOutcome::SiteUnreachable:
            if (result.end == RunEnd::GaveUp && result.rowsWritten == 0)
                return "the site " + Site(run) +
                       " could not be reached within the outage limit: " + result.problem.text +
                       told;
            // Rows were written before the outage, so this wording says the site stopped answering
            // and where those rows are.
            if (result.end == RunEnd::GaveUp)
                return "the site " + Site(run) + " stopped answering and could not be reached " +
                       "within the outage limit: " + result.problem.text + "; " + rows +
                       " kept in " + run.outputName + told;
            // front() needs at least one failure, so this outcome must not arrive with an empty
            // list unless the run gave up. Only this ending adds the hint about naming a site.
            return "the site " + Site(run) +
                   " could not be reached: " + result.failures.front().reason + NoSiteNamed(run);
        case RunOutcome::SearchesFailed:
            // The result of FirstAnsweredFailure() is dereferenced unchecked: this outcome
            // requires a failure that it can find.
            return "the site " + Site(run) + " answered, but no search could be fetched: " +
                   result.FirstAnsweredFailure()->reason;
        case RunOutcome::SpotsFailed:
            // The sentence already counts the failed entry pages, so only ShortPages is added; the
            // full `told` would repeat them.
            return "no entry page could be fetched (" +
                   Count(result.FailedSpots(), "entry page", "entry pages") + ": " +
                   result.failures.front().reason + "); " + run.outputName +
                   " was left as it was; --resume tries them again" + ShortPages(result);
        case RunOutcome::NothingFound:
            break;
    }
    // Also under --quiet: a run that finds nothing is worth a line in a cron job's mail.
    return "nothing found" + told;
}

// All four counts are printed, zeros included, so the line keeps one shape from harvest to
// harvest.
std::string ChangesLine(const ChangeCounts& counts) {
    return "changes since the previous harvest: " + std::to_string(counts.added) + " new, " +
           std::to_string(counts.gone) + " gone, " + std::to_string(counts.changed) + " changed, " +
           std::to_string(counts.onlyUpdated) + " with only a new 更新日";
}

std::string SetAsideLine(const RunResult& result) {
    if (!result.journalSetAside)
        return {};
    const JournalSetAside& aside = *result.journalSetAside;
    return "the run's journal " + PathText(aside.journal) + " was " + aside.what +
           ", not a journal file: it was moved aside to " + PathText(aside.movedTo) +
           ", never followed or read, and the run started afresh";
}

std::string Cp932LossLine(const RunResult& result, const RunDescription& run) {
    if (result.fieldsCp932Changed == 0 || run.workbook)
        return {};
    // The number is of fields, not of characters: one field with five lost characters reads "1
    // field holds".
    return Count(result.fieldsCp932Changed, "field holds", "fields hold") +
           " characters CP932 lacks, written as \"?\" or a look-alike in " + run.outputName +
           "; a workbook (.xlsx) keeps the site's own characters";
}

int ReportRunEnd(const RunResult& result, const RunDescription& run, std::FILE* err) {
    // Also under --quiet: what changed is what a monthly harvest is for, and something else
    // stood in the state folder.
    const std::string changes = result.changes ? ChangesLine(*result.changes) : std::string();
    // The order in the braces is the order printed. All four lines are built before the first is
    // written, and the list lives until the loop ends, so the reference stays valid.
    for (const std::string& line :
         {SetAsideLine(result), changes, ClosingLine(result, run), Cp932LossLine(result, run)}) {
        // Each line goes in as an argument, not as the format, so a percent sign in a path prints
        // as it is.
        if (!line.empty())
            std::fprintf(err, "kestrova-fetch: %s\n", line.c_str());
    }
    if (!run.continueCommand.empty())
        std::fprintf(err, "kestrova-fetch: to continue where this run ended, run: %s\n",
                     run.continueCommand.c_str());
    // The stream may be buffered, so the lines are pushed out before the status is returned.
    std::fflush(err);
    return ExitStatusOf(result.Outcome(), run.stopCause);
}

}  // namespace kestrova
