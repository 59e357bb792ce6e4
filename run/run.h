// A whole run: the output's header, one search per selected prefecture and category (or one for
// everything), one row per spot, into the CSV file or the workbook (fetch/run_output.h).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/run_error.h"
#include "common/run_stop.h"
#include "run/engine_settings.h"
#include "run/page_failure.h"
#include "run/run_journal.h"
#include "run/run_observer.h"
#include "run/short_page.h"
#include "site/selection.h"

namespace kestrova {

enum class RunOutcome {
    RowsWritten,        // rows written, no page failed
    RowsWithFailures,   // rows written, and some pages could not be fetched
    NothingFound,       // no row and no failure: the site has nothing for the selection
    SiteUnreachable,    // no row, and no page got any answer: the site could not be reached
    SearchesFailed,     // no row, and the site answered, but no search page could be taken
                        // (an error status, a page too large...)
    SpotsFailed,        // spots were listed, but not one spot page could be fetched: the file
                        // is left as it was, and the journal keeps the spots for a resume
    OutputNotWritable,  // the output file could not be opened, or another run is writing it:
                        // nothing was fetched
    Stopped,            // a stop request ended the run; the rows so far are kept
    Failed,             // an error ended the run early; RunResult::error says what
};

// What a run did. Its outcome follows from these facts by one rule, Outcome().
struct RunResult {
    bool outputNotWritable = false;  // the output could not be opened or locked; nothing fetched
    bool stopRequested = false;      // a stop was requested by the time the searches ended
    std::int32_t rowsWritten = 0;
    std::int32_t rowsFromJournal = 0;  // of rowsWritten: taken from the resumed run's journal
    // Rows of failed spots not written because no spot page had been fetched yet: the old file
    // stays until the first row with data.
    std::int32_t rowsHeldBack = 0;
    std::vector<PageFailure> failures{};
    std::string error{};  // what ended the run early (the closing steps still ran); with
                          // outputNotWritable, why the file cannot be written
    RunError errorKind = RunError::None;  // what `error` says, as a kind; None without one
    // Pages that arrived with less than they should hold; the run went on.
    std::vector<ShortPage> shortPages{};
    // Set when the site stopped answering and an outage outlasted its limit, which ended the
    // run (the rows so far kept): the reason of the last failure.
    std::optional<std::string> gaveUpOnOutage{};
    // What stood at the journal's path instead of a journal, moved aside before the run began.
    std::optional<JournalSetAside> journalSetAside{};
    // A resumed run: when the run it resumes began (its rows are that old; nothing for a journal
    // that does not say), and how the site's lists have changed since.
    std::optional<std::chrono::system_clock::time_point> resumedFrom{};
    ListChanges listChanges{};
    // Texts longer than a workbook cell holds, cut to its 32,767 characters.
    std::int64_t textsCut = 0;

    // When several outcomes apply: OutputNotWritable, then Failed, then Stopped, then an outage
    // the run gave up on (SiteUnreachable), then failed spots with no row (SpotsFailed), then
    // the rest.
    RunOutcome Outcome() const;
    std::int32_t FailedSearches() const;
    std::int32_t FailedSpots() const;
    // The first failure that got an answer from the site; null when none did.
    const PageFailure* FirstAnsweredFailure() const;
    // Results pages with fewer spot links than their count, and the spots they lacked.
    std::int32_t ShortSearches() const;
    std::int64_t MissingSpots() const;
    // Spot pages that were not entry pages (their rows hold only the code and the URL).
    std::int32_t NotEntryPages() const;
};

// Never throws: the output is finished and the temp file removed whatever happens, and an error
// inside ends the run with the Failed outcome. A raised `stop` ends the run after the page it is
// on, and ends any wait at once.
RunResult CarryOutRun(const EngineSettings& settings, const Selection& selection,
                      RunObserver& observer, const RunStop& stop) noexcept;

}  // namespace kestrova
