#include "fetch/run.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <system_error>

#include "fetch/csv_file.h"
#include "fetch/item_lists.h"
#include "fetch/run_fetcher.h"
#include "fetch/site_urls.h"

namespace kestrova {
namespace {

bool EverythingSelected(const Selection& selection) {
    return selection.categories.size() == kCategoryItems.size() &&
           selection.prefectures.size() == kPrefectureItems.size();
}

// One search per prefecture and category, prefecture-major; with every prefecture and category
// ticked, one search over the whole site with no query.
std::vector<PlannedSearch> PlanSearches(const Selection& selection) {
    if (EverythingSelected(selection))
        return {PlannedSearch{SearchStart{}, ""}};
    std::vector<PlannedSearch> searches;
    const auto total =
        static_cast<std::int32_t>(selection.categories.size() * selection.prefectures.size());
    for (const SelectedItem& prefecture : selection.prefectures) {
        for (const SelectedItem& category : selection.categories) {
            PlannedSearch search;
            search.start.number = static_cast<std::int32_t>(searches.size()) + 1;
            search.start.total = total;
            search.start.prefectureName = prefecture.name;
            search.start.prefectureCode = PrefectureCode(prefecture.index);
            search.start.categoryName = category.name;
            search.start.categoryCode = CategoryCode(category.index);
            search.query = BuildQuery(prefecture.index, category.index);
            searches.push_back(std::move(search));
        }
    }
    return searches;
}

template <typename Page>
std::int32_t CountOf(const std::vector<Page>& pages, PageKind kind) {
    return static_cast<std::int32_t>(std::count_if(
        pages.begin(), pages.end(), [kind](const Page& page) { return page.kind == kind; }));
}

void RemoveTempFile(const EngineSettings& settings) {
    std::error_code ignored;
    if (!settings.tempFile.empty())
        std::filesystem::remove(settings.tempFile, ignored);
}

// Runs the searches; an error inside ends them and lands in result.error.
void RunSearches(const EngineSettings& settings, const Selection& selection, RunObserver& observer,
                 const RunStop& stop, CsvFile& csv, RunResult& result) {
    std::optional<RunFetcher> run;
    try {
        const std::vector<PlannedSearch> searches = PlanSearches(selection);
        run.emplace(settings, observer, csv, stop, searches);
        run->Walk();
        result.rowsWritten = run->RowsWritten();
        result.failures = run->Failures();
        result.shortPages = run->ShortPages();
        result.gaveUpOnOutage = run->GaveUpOnOutage();
        return;
    } catch (const std::exception& error) {
        result.error = error.what();
    } catch (...) {
        result.error = "unexpected error";
    }
    if (run) {
        result.rowsWritten = run->RowsWritten();
        result.failures = run->Failures();
        result.shortPages = run->ShortPages();
    }
}

// The run's CSV: the borrowed stream, or the output file opened and locked for the run.
std::optional<CsvFile> OpenOutput(const EngineSettings& settings, std::string& error) {
    if (settings.outputStream != nullptr)
        return CsvFile::OnStream(settings.outputStream);
    return CsvFile::Open(settings.outputPath, error);
}

// A run that found nothing still leaves its header-only file; one that could not fetch anything
// leaves the old file as it was.
void FinishOutput(CsvFile& csv, const RunResult& result) {
    if (result.Outcome() == RunOutcome::NothingFound && !csv.HeaderWritten())
        csv.WriteHeader();
    csv.Close();
}

}  // namespace

RunOutcome RunResult::Outcome() const {
    if (outputNotWritable)
        return RunOutcome::OutputNotWritable;
    if (!error.empty())
        return RunOutcome::Failed;
    if (stopRequested)
        return RunOutcome::Stopped;
    if (gaveUpOnOutage)
        return RunOutcome::SiteUnreachable;
    if (rowsWritten > 0)
        return failures.empty() ? RunOutcome::RowsWritten : RunOutcome::RowsWithFailures;
    return failures.empty() ? RunOutcome::NothingFound : RunOutcome::SiteUnreachable;
}

std::int32_t RunResult::FailedSearches() const {
    return CountOf(failures, PageKind::Search);
}

std::int32_t RunResult::FailedSpots() const {
    return CountOf(failures, PageKind::Spot);
}

std::int32_t RunResult::ShortSearches() const {
    return CountOf(shortPages, PageKind::Search);
}

std::int64_t RunResult::MissingSpots() const {
    std::int64_t missing = 0;
    for (const ShortPage& page : shortPages)
        missing += page.kind == PageKind::Search ? page.MissingSpots() : 0;
    return missing;
}

std::int32_t RunResult::NotEntryPages() const {
    return CountOf(shortPages, PageKind::Spot);
}

RunResult CarryOutRun(const EngineSettings& settings, const Selection& selection,
                      RunObserver& observer, const RunStop& stop) noexcept {
    RunResult result;
    try {
        std::string openError;
        std::optional<CsvFile> csv = OpenOutput(settings, openError);
        if (!csv) {
            result.outputNotWritable = true;
            result.error = openError;
        } else {
            RunSearches(settings, selection, observer, stop, *csv, result);
            result.stopRequested = stop.IsRaised();
            FinishOutput(*csv, result);
        }
    } catch (const std::exception& error) {
        if (result.error.empty())
            result.error = error.what();
    } catch (...) {
        if (result.error.empty())
            result.error = "unexpected error";
    }
    RemoveTempFile(settings);
    return result;
}

}  // namespace kestrova
