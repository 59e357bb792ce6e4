#include "run/run.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "common/path_text.h"
#include "output/comparing_output.h"
#include "output/run_output.h"
#include "run/earlier_harvest.h"
#include "run/journal_pruning.h"
#include "run/run_fetcher.h"
#include "run/run_journal.h"
#include "site/item_lists.h"
#include "site/site_urls.h"

namespace kestrova {
namespace {

// One search per prefecture and category, prefecture-major; with every prefecture and category
// ticked, one search over the whole site with no query.
std::vector<PlannedSearch> PlanSearches(const Selection& selection) {
    if (SelectsEverything(selection.categories.size(), selection.prefectures.size()))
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

OutputTarget OutputTargetOf(const EngineSettings& settings) {
    return {settings.outputPath, settings.outputFormat, settings.outputStream,
            !settings.journalFolder.empty()};
}

void RemoveTempFile(const EngineSettings& settings) {
    std::error_code ignored;
    if (!settings.tempFile.empty())
        std::filesystem::remove(settings.tempFile, ignored);
}

// The first error that ends the run is the one told; one that kept it from starting stays.
void EndWith(RunResult& result, RunEnd end, Problem problem) {
    if (result.end == RunEnd::Failed || result.end == RunEnd::NotStarted)
        return;
    result.end = end;
    result.problem = std::move(problem);
}

// The exception being handled, as a problem: a RunFailure keeps its kind.
Problem CurrentProblem() noexcept {
    try {
        throw;
    } catch (const RunFailure& failure) {
        return failure.AsProblem();
    } catch (const std::exception& error) {
        return {RunError::Unexpected, error.what()};
    } catch (...) {
        return {RunError::Unexpected, "unexpected error"};
    }
}

void TakeWalk(const RunFetcher& run, RunResult& result) {
    result.rowsWritten = run.RowsWritten();
    result.rowsFromJournal = run.RowsFromJournal();
    result.rowsHeldBack = run.RowsHeldBack();
    result.fieldsCp932Changed = run.FieldsCp932Changed();
    result.failures = run.Failures();
    result.shortPages = run.ShortPages();
    result.listChanges = run.ListChangesSeen();
    if (run.GaveUpOnOutage())
        EndWith(result, RunEnd::GaveUp, {RunError::SiteAway, *run.GaveUpOnOutage()});
}

// Runs the searches; an error inside ends them and lands in the result.
void RunSearches(const EngineSettings& settings, const Selection& selection, RunObserver& observer,
                 const RunStop& stop, RunOutput& output, RunJournal* journal,
                 const JournalContent* kept, RunResult& result, RunSnapshot& last) {
    std::optional<RunFetcher> run;
    try {
        const std::vector<PlannedSearch> searches = PlanSearches(selection);
        run.emplace(settings, observer, output, stop, searches, journal, kept);
        run->Walk();
    } catch (...) {
        EndWith(result, RunEnd::Failed, CurrentProblem());
    }
    if (run) {
        TakeWalk(*run, result);
        last = run->Snapshot();
    }
}

// A run that went through every search (with failed pages or none) reports what changed; a
// stopped or failed one does not.
bool ReportsChanges(const RunResult& result) {
    const RunOutcome outcome = result.Outcome();
    return outcome == RunOutcome::RowsWritten || outcome == RunOutcome::RowsWithFailures ||
           outcome == RunOutcome::NothingFound;
}

// A run keeps what it wrote, even when stopped or cut short by an error; one that found nothing
// leaves a header-only file; one that could not fetch anything (not one spot page either)
// leaves the old file as it was.
bool KeepsOutput(const RunOutput& output, const RunResult& result) {
    return output.HeaderWritten() || result.Outcome() == RunOutcome::NothingFound;
}

void FinishOutput(RunOutput& output, const ChangeComparison* changes, RunResult& result) {
    if (changes != nullptr && ReportsChanges(result)) {
        output.FinishWithChanges(*changes);
        result.changes = changes->Counts();
        result.changeReport = output.ChangeReportPath();
        result.earlierHarvestTime = changes->EarlierTime();
        return;
    }
    output.Finish(KeepsOutput(output, result) ? OutputEnd::Keep : OutputEnd::Discard);
}

// The state folder's problem, from the journal file's: the window names that folder.
RunError JournalErrorOf(RunError fileError) {
    switch (fileError) {
        case RunError::OutputFolderMissing:
            return RunError::JournalFolderMissing;
        case RunError::OutputFolderDenied:
        case RunError::OutputFileDenied:
            return RunError::JournalFolderDenied;
        default:
            return RunError::JournalNotOpened;
    }
}

// The earlier harvest's comparison; an error (no temp file) ends the run before its searches.
std::unique_ptr<ChangeComparison> StartComparison(const EngineSettings& settings, bool runBefore,
                                                  RunResult& result) {
    try {
        return EarlierHarvestComparison(settings, runBefore);
    } catch (...) {
        EndWith(result, RunEnd::Failed, CurrentProblem());
    }
    return nullptr;
}

// The journal of a run on a file: locked for the run (the run's lock) and read back, which a
// resumed run must match. Nothing without a journal folder or a file.
struct JournalAtStart {
    std::optional<RunJournal> journal;
    std::optional<JournalContent> kept;  // what it held: the rows a resumed run takes
};

Result<JournalAtStart> OpenJournal(const EngineSettings& settings, const Selection& selection) {
    JournalAtStart at;
    if (settings.journalFolder.empty() || settings.outputStream != nullptr)
        return at;
    const JournalKey key =
        JournalKeyFor(settings.outputPath, settings.siteHost, settings.outputFormat, selection);
    Result<RunJournal> journal = RunJournal::Lock(settings.journalFolder, key);
    if (!journal) {
        const Problem& problem = journal.Error();
        if (problem.kind == RunError::OutputBusy)
            return problem;
        return Problem{JournalErrorOf(problem.kind),
                       "cannot keep the run's journal in the state folder " +
                           PathText(settings.journalFolder) + ": " + problem.text};
    }
    at.journal = std::move(journal).Value();
    at.kept = at.journal->Previous();
    if (!settings.resume)
        return at;
    const std::string difference =
        at.kept ? JournalDifference(*at.kept, key) : "no interrupted run to resume for this file";
    if (difference.empty())
        return at;
    return Problem{RunError::ResumeMismatch, difference};
}

// A run that ended with nothing left to fetch again leaves no journal; one that walked every
// search with failures says so in it, and one cut short leaves it as it is, to be resumed.
// Whether the journal stays.
bool CloseJournal(RunJournal& journal, const EngineSettings& settings, const RunResult& result) {
    const RunOutcome outcome = result.Outcome();
    if (outcome == RunOutcome::RowsWritten || outcome == RunOutcome::NothingFound) {
        journal.Remove();
        ForgetEarlierHarvest(settings);
        return false;
    }
    if (result.end == RunEnd::Walked)
        journal.Finished();
    return true;
}

}  // namespace

RunOutcome RunResult::Outcome() const {
    switch (end) {
        case RunEnd::NotStarted:
            return RunOutcome::OutputNotWritable;
        case RunEnd::Failed:
            return RunOutcome::Failed;
        case RunEnd::Stopped:
            return RunOutcome::Stopped;
        case RunEnd::GaveUp:
            return RunOutcome::SiteUnreachable;
        case RunEnd::Walked:
            break;
    }
    if (rowsWritten == 0 && rowsHeldBack > 0)
        return RunOutcome::SpotsFailed;
    if (rowsWritten > 0)
        return failures.empty() ? RunOutcome::RowsWritten : RunOutcome::RowsWithFailures;
    if (failures.empty())
        return RunOutcome::NothingFound;
    // A site that answered, even with errors only, was reached.
    return FirstAnsweredFailure() == nullptr ? RunOutcome::SiteUnreachable
                                             : RunOutcome::SearchesFailed;
}

void RunResult::CountStopRequest() {
    if (end == RunEnd::Walked || end == RunEnd::GaveUp) {
        end = RunEnd::Stopped;
        problem = {RunError::None, {}};
    }
}

const PageFailure* RunResult::FirstAnsweredFailure() const {
    const auto answered = std::find_if(failures.begin(), failures.end(),
                                       [](const PageFailure& f) { return !f.unreachable; });
    return answered == failures.end() ? nullptr : &*answered;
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
        Result<JournalAtStart> journal = OpenJournal(settings, selection);
        if (!journal) {
            EndWith(result, RunEnd::NotStarted, journal.Error());
            RemoveTempFile(settings);
            return result;
        }
        if (journal->journal)
            result.journalSetAside = journal->journal->SetAsideAtStart();
        if (!settings.journalFolder.empty())
            PruneJournals(settings.journalFolder, settings.outputPath);
        Result<std::unique_ptr<RunOutput>> output = OpenRunOutput(OutputTargetOf(settings));
        if (!output) {
            EndWith(result, RunEnd::NotStarted, output.Error());
            // A journal made for this run alone goes again; an earlier run's stays.
            if (journal->journal && !journal->kept)
                journal->journal->Remove();
        } else {
            // A fresh run's journal starts once the output is its own; a resumed run adds to it.
            if (journal->journal && !settings.resume)
                journal->journal->StartAfresh();
            if (settings.resume && journal->kept)
                result.resumedFrom = journal->kept->started;
            const std::unique_ptr<ChangeComparison> changes =
                StartComparison(settings, journal->kept.has_value(), result);
            std::optional<ComparingOutput> comparing;
            if (changes)
                comparing.emplace(**output, settings.outputFormat, *changes);
            RunSnapshot last;
            if (result.end == RunEnd::Walked)
                RunSearches(settings, selection, observer, stop,
                            comparing ? static_cast<RunOutput&>(*comparing) : **output,
                            journal->journal ? &*journal->journal : nullptr,
                            settings.resume && journal->kept ? &*journal->kept : nullptr, result,
                            last);
            if (stop.IsRaised())
                result.CountStopRequest();
            result.textsCut = (*output)->TextsCut();
            if (settings.outputFormat == OutputFormat::Workbook && KeepsOutput(**output, result)) {
                last.wait.reset();
                last.savingWorkbook = true;
                observer.Progressed(RunFact::WorkbookSaving, last);
            }
            FinishOutput(**output, changes.get(), result);
        }
        if (output && journal->journal)
            result.journalKept = CloseJournal(*journal->journal, settings, result);
    } catch (...) {
        EndWith(result, RunEnd::Failed, CurrentProblem());
    }
    RemoveTempFile(settings);
    return result;
}

RunResult CarryOutRun(const PreparedRun& run, RunObserver& observer, const RunStop& stop) noexcept {
    return CarryOutRun(run.settings, run.selection, observer, stop);
}

}  // namespace kestrova
