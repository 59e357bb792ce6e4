// The engine's one door for its front ends (the window and kestrova-fetch). A run goes:
//
//   PreparePageFile  where the page being read is kept (before anything is asked)
//   PrepareRun       the complete settings, and what a resume of the chosen file would mean
//   CarryOutRun      the output's header, one search per selected prefecture and category (or one
//                    for everything), one row per spot, into the CSV file or the workbook; the
//                    facts as they happen to a RunObserver (run/run_observer.h)
//
// and ends with a RunResult, whose outcome follows from its facts by one rule, Outcome().
// Failures have one form: a Problem (common/result.h), a RunError kind with its English text.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "common/run_stop.h"
#include "output/change_report.h"
#include "run/engine_settings.h"
#include "run/page_failure.h"
#include "run/run_journal.h"
#include "run/run_observer.h"
#include "run/short_page.h"
#include "site/selection.h"

namespace kestrova {

class PrivateTempDir;

// What a front end asks for: the site, where the rows go, what to harvest, and how the run
// paces itself. The defaults are the users'; tests and the command's options change the pace.
struct RunRequest {
    std::string siteHost = kDefaultSiteHost;  // host[:port]
    std::string proxy;                        // "http://host:port"; empty = direct access
    std::filesystem::path outputPath;         // ignored when outputStream is set
    OutputFormat outputFormat = OutputFormat::Csv;
    std::FILE* outputStream = nullptr;  // borrowed (standard output): CSV rows go there
    Selection selection;
    // Where runs keep their journals; empty: no journal and no resume.
    std::filesystem::path journalFolder;
    bool resume = false;  // continue the run the file's journal tells of
    // Compare the rows with the earlier harvest the file holds and report what changed.
    bool compare = true;
    std::chrono::milliseconds spotPause = kDefaultSpotPause;
    DownloadLimits downloadLimits;
    RetryWaits retryWaits;
    OutageRule outage;
};

// Where a run keeps the page it is reading, for as long as this object lives: tmp.dat in the
// preferred folder when it can be made there, else in a private folder of the run's own under the
// temp folder, which goes with this object. The run itself removes the page file at its end.
class PageFile {
  public:
    PageFile(PageFile&&) noexcept;
    PageFile& operator=(PageFile&&) noexcept;
    ~PageFile();

    const std::filesystem::path& Path() const { return path_; }
    // The run's private folder; empty when the page file lies in the preferred folder.
    std::filesystem::path PrivateFolder() const;

  private:
    friend Result<PageFile> PreparePageFile(const std::filesystem::path&, std::string_view);
    PageFile(std::filesystem::path path, std::unique_ptr<PrivateTempDir> folder);

    std::filesystem::path path_;
    std::unique_ptr<PrivateTempDir> folder_;
};

// `preferredFolder` may be empty (the command has none); `program` names the private folder
// ("kestrova-fetch"), and clears away what killed runs of it left. The problem (PageNotStored)
// when no page file can be made in either place.
Result<PageFile> PreparePageFile(const std::filesystem::path& preferredFolder,
                                 std::string_view program);

// What continuing the output file's stopped run would mean.
struct ResumeCheck {
    enum class State {
        Nothing,    // no journal, or none for this file: nothing to resume
        Differs,    // the journal tells of another selection, site or kind of file
        InUse,      // the journal matches, but a run is writing the file now: a start is refused
        Resumable,  // the journal matches and is free
    };
    State state = State::Nothing;
    std::string reason;  // Nothing, Differs: why, in a few English words
    // InUse, Resumable: the spots with a row so far, and those not yet fetched or failed.
    std::int32_t spotsFetched = 0;
    std::int32_t spotsLeft = 0;
    // The stopped run had not read every search: more spots may be left than spotsLeft.
    bool someSearchesUnread = false;
    std::int32_t searchesUnread = 0;  // how many searches it never read
    // When the stopped run began: the rows it kept are that old. Nothing when the journal does
    // not say.
    std::optional<std::chrono::system_clock::time_point> started;
    // Nothing: what stands at the journal's path instead of a journal file ("a symbolic link",
    // "a named pipe", "a folder"...), which a run moves aside; empty otherwise.
    std::string notOwn;
};

// A run ready to be carried out. It owns its page file.
struct PreparedRun {
    EngineSettings settings;  // complete; a front end changes only `resume`
    Selection selection;
    PageFile pageFile;
    ResumeCheck resume;
    // The file at the output path before the run, which the run replaces (the earlier harvest a
    // change report compares with); nothing when there is none or the rows go to a stream.
    std::optional<std::filesystem::path> earlierHarvest;
    // The workbook's staged file beside the output for this process (staged_file.h); empty for
    // CSV. What a process killed during the run must clear away.
    std::filesystem::path stagedFile;
    // Another run, or another program holding the file's lock, has the output now: the start
    // would be refused as in use (and still is, under the run's own lock, for a file taken in
    // between).
    bool outputBusy = false;
};

// Assembles the run's settings and reads the output file's journal; changes nothing.
PreparedRun PrepareRun(const RunRequest& request, PageFile pageFile);

// How a run ended, before its rows are looked at.
enum class RunEnd {
    Walked,      // every search was walked (pages may have failed)
    NotStarted,  // the output could not be opened or locked, or the resume did not match:
                 // nothing was fetched
    Failed,      // an error ended the run early; the closing steps still ran
    Stopped,     // a stop request ended the run; the rows so far are kept
    GaveUp,      // the site stopped answering for longer than the outage limit (the rows so
                 // far kept)
};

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
    Failed,             // an error ended the run early; RunResult::problem says what
};

// What a run did. Its outcome follows from these facts by one rule, Outcome().
struct RunResult {
    RunEnd end = RunEnd::Walked;
    // NotStarted: why the output cannot be written; Failed: the first error that ended the run;
    // GaveUp: the last failure's reason (SiteAway). Kind None otherwise.
    Problem problem{RunError::None, {}};
    std::int32_t rowsWritten = 0;
    std::int32_t rowsFromJournal = 0;  // of rowsWritten: taken from the resumed run's journal
    // Rows of failed spots not written because no spot page had been fetched yet: the old file
    // stays until the first row with data.
    std::int32_t rowsHeldBack = 0;
    // Fields of the rows written in which a character CP932 lacks became "?" or a look-alike:
    // the CSV file's loss; a workbook keeps the site's text.
    std::int32_t fieldsCp932Changed = 0;
    std::vector<PageFailure> failures{};
    // Pages that arrived with less than they should hold; the run went on.
    std::vector<ShortPage> shortPages{};
    // Set when the run compared its rows with an earlier harvest and wrote the report: how many
    // of each kind, where the report is (the workbook itself, or the CSV file's companion) and
    // when the earlier harvest was made ("yyyy-mm-dd hh:mm", the file's last change).
    std::optional<ChangeCounts> changes{};
    std::filesystem::path changeReport{};
    std::string earlierHarvestTime{};
    // What stood at the journal's path instead of a journal, moved aside before the run began.
    std::optional<JournalSetAside> journalSetAside{};
    // A resumed run: when the run it resumes began (its rows are that old; nothing for a journal
    // that does not say), and how the site's lists have changed since.
    std::optional<std::chrono::system_clock::time_point> resumedFrom{};
    ListChanges listChanges{};
    // Texts longer than a workbook cell holds, cut to its 32,767 characters.
    std::int64_t textsCut = 0;
    // The run's journal stays for a resume: the run was cut short, or some pages failed.
    bool journalKept = false;

    // NotStarted gives OutputNotWritable, Failed gives Failed, Stopped gives Stopped, GaveUp gives
    // SiteUnreachable; a walked run's outcome follows from its rows and failures.
    RunOutcome Outcome() const;
    // A stop requested after the engine's last look at it counts too: the run ends as stopped
    // unless its output or an error ended it first.
    void CountStopRequest();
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

// Never throws: the output is finished and the page file removed whatever happens, and an error
// inside ends the run with the Failed outcome. A raised `stop` ends the run after the page it is
// on, and ends any wait at once. The run checks the journal again under its lock: a resume that
// no longer matches does not start (ResumeMismatch).
RunResult CarryOutRun(const EngineSettings& settings, const Selection& selection,
                      RunObserver& observer, const RunStop& stop) noexcept;
RunResult CarryOutRun(const PreparedRun& run, RunObserver& observer, const RunStop& stop) noexcept;

}  // namespace kestrova
