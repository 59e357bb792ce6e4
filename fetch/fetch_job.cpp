/*
 * Runs one whole job: opens the output, searches the site for the selection, finishes the CSV and
 * sums the run up in a JobResult. RunJob drives the steps in that order, since FinishOutput and
 * OutcomeOf both read what RunSearches left in the result. Errors become text in result.error
 * instead of leaving RunJob. The observer's stop flag is polled again at each stage, so it must
 * stay raised once set.
 */
#include "fetch/fetch_job.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <system_error>

#include "common/cp932.h"
#include "fetch/csv_file.h"
#include "fetch/fetch_run.h"
#include "fetch/item_lists.h"
#include "fetch/site_urls.h"

namespace kestrova {
namespace {

// Only the counts are compared, so this relies on the selection never listing an item twice.
bool EverythingSelected(const Selection& selection) {
    return selection.categories.size() == kCategoryItems.size() &&
           selection.areas.size() == kAreaItems.size();
}

// One search per prefecture and category, prefecture-major; the stop flag ends the run after
// the search it was raised in.
void SearchEachPair(FetchRun& run, const Selection& selection, JobObserver& observer) {
    // Two prefectures and three categories make six steps.
    run.TotalSteps =
        static_cast<std::int32_t>(selection.categories.size() * selection.areas.size());
    observer.ProgressInit(run.TotalSteps);
    for (const SelectedItem& area : selection.areas) {
        for (const SelectedItem& category : selection.categories) {
            run.StatusPrefix = area.textCp932 + " - " + category.textCp932;
            observer.ProgressStep();
            run.FetchSearch(BuildQuery(area.index, category.index));
            if (observer.StopRequested())
                break;
        }
        // The inner break leaves only the category loop; this second check ends the prefecture
        // loop too.
        if (observer.StopRequested())
            break;
    }
}

// With every prefecture and category ticked, the site is searched once, with no query.
void SearchEverything(FetchRun& run, JobObserver& observer) {
    run.TotalSteps = 1;
    observer.ProgressInit(run.TotalSteps);
    observer.ProgressStep();
    run.StatusPrefix = Utf8ToCp932("全都道府県 - 全分類");
    run.FetchSearch("");
}

// The order of the tests sets the precedence: an error hides a stop, and a stop hides rows and
// failures. Without either, five rows and one failed page give RowsWithFailures, while no rows and
// one failed page give SiteUnreachable.
JobOutcome OutcomeOf(const JobResult& result, JobObserver& observer) {
    if (!result.error.empty())
        return JobOutcome::Failed;
    if (observer.StopRequested())
        return JobOutcome::Stopped;
    if (result.rowsWritten > 0)
        return result.failures.empty() ? JobOutcome::RowsWritten : JobOutcome::RowsWithFailures;
    if (!result.failures.empty())
        return JobOutcome::SiteUnreachable;
    return JobOutcome::NothingFound;
}

std::int32_t CountOf(const std::vector<PageFailure>& failures, PageKind kind) {
    return static_cast<std::int32_t>(std::count_if(
        failures.begin(), failures.end(), [kind](const PageFailure& f) { return f.kind == kind; }));
}

// The error_code overload keeps a failed removal from throwing, which matters because RunJob calls
// this outside its try block.
void RemoveTempFile(const EngineSettings& settings) {
    std::error_code ignored;
    if (!settings.tempFile.empty())
        std::filesystem::remove(settings.tempFile, ignored);
}

// Runs the searches; an error inside ends them and lands in result.error.
void RunSearches(const EngineSettings& settings, const Selection& selection, JobObserver& observer,
                 CsvFile& csv, JobResult& result) {
    // Declared outside the try block so that the rows and failures gathered before an error can
    // still be read afterwards; it stays empty if the constructor throws.
    std::optional<FetchRun> run;
    try {
        run.emplace(settings, observer, csv);
        if (EverythingSelected(selection))
            SearchEverything(*run, observer);
        else
            SearchEachPair(*run, selection, observer);
    } catch (const std::exception& error) {
        result.error = error.what();
    } catch (...) {
        result.error = "unexpected error";
    }
    if (run) {
        result.rowsWritten = run->RowsWritten();
        result.failures = run->Failures();
    }
}

// The run's CSV: the borrowed stream, or the output file opened and locked for the run.
std::optional<CsvFile> OpenOutput(const EngineSettings& settings, std::string& error) {
    if (settings.outputStream != nullptr)
        return CsvFile::OnStream(settings.outputStream);
    return CsvFile::Open(settings.outputPath, error);
}

// A run that found nothing, with nothing failed, still leaves its header-only file; one that
// could not fetch anything leaves the old file as it was.
void FinishOutput(CsvFile& csv, const JobResult& result, JobObserver& observer) {
    // All four conditions are needed because WriteHeader empties the existing file: after an
    // error, a failed page or a stop without rows, the old content must survive.
    const bool foundNothing = result.error.empty() && result.rowsWritten == 0 &&
                              result.failures.empty() && !observer.StopRequested();
    if (foundNothing && !csv.HeaderWritten())
        csv.WriteHeader();
    // Close can raise when the last bytes fail; RunJob catches that and records it as the run's
    // error.
    csv.Close();
}

}  // namespace

std::int32_t JobResult::FailedSearches() const {
    return CountOf(failures, PageKind::Search);
}

std::int32_t JobResult::FailedSpots() const {
    return CountOf(failures, PageKind::Spot);
}

JobResult RunJob(const EngineSettings& settings, const Selection& selection,
                 JobObserver& observer) {
    JobResult result;
    try {
        std::string openError;
        std::optional<CsvFile> csv = OpenOutput(settings, openError);
        if (!csv) {
            result.outcome = JobOutcome::OutputNotWritable;
            result.error = openError;
        } else {
            RunSearches(settings, selection, observer, *csv, result);
            FinishOutput(*csv, result, observer);
            result.outcome = OutcomeOf(result, observer);
        }
    } catch (const std::exception& error) {
        // The first error is kept, so a failure while closing does not hide what ended the
        // searches.
        if (result.error.empty())
            result.error = error.what();
        result.outcome = OutcomeOf(result, observer);
    } catch (...) {
        if (result.error.empty())
            result.error = "unexpected error";
        result.outcome = OutcomeOf(result, observer);
    }
    // Reached on every path, also when the output could not be opened.
    RemoveTempFile(settings);
    return result;
}

}  // namespace kestrova
