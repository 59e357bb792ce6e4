// What a run is to be before it starts: its page file, its settings, and what its output file's
// journal holds.
#include <fstream>
#include <system_error>
#include <utility>

#include "common/path_text.h"
#include "common/private_temp_dir.h"
#include "common/process_state.h"
#include "output/locked_file.h"
#include "output/staged_file.h"
#include "run/run.h"
#include "run/run_journal.h"

namespace kestrova {
namespace {

// Whether the page file can be created at `path`. Without it every download would fail and the
// run would look like an unreachable site. A file that was not there before is removed again.
bool CanCreatePageFile(const std::filesystem::path& path) {
    std::error_code error;
    // Asked before the open below, which makes a missing file: afterwards the two cases would look
    // the same.
    const bool existed = std::filesystem::exists(path, error);
    // Append mode keeps the bytes of a file already there. The stream is a temporary, closed at
    // the end of this condition, so the removal below does not meet an open file.
    if (!std::ofstream(path, std::ios::binary | std::ios::app))
        return false;
    if (!existed)
        std::filesystem::remove(path, error);
    return true;
}

// Each early return leaves the counts unset and puts the cause in `reason`. Once the journal
// matches, `reason` is empty and `state` tells whether it can be resumed now.
ResumeCheck CheckResume(const EngineSettings& settings, const Selection& selection) {
    ResumeCheck check;
    if (settings.journalFolder.empty() || settings.outputStream != nullptr) {
        check.reason = "no journal is kept for this output";
        return check;
    }
    // Comes before ReadJournal, which also gives nothing for such a path: the user would be told
    // that there is no interrupted run, and not what is in the way.
    check.notOwn = JournalNotOwn(settings.journalFolder, settings.outputPath);
    if (!check.notOwn.empty()) {
        check.reason = "the run's journal " +
                       PathText(JournalPathFor(settings.journalFolder, settings.outputPath)) +
                       " is " + check.notOwn +
                       ", not a journal file: it was not read; a run without --resume moves it "
                       "aside and starts afresh";
        return check;
    }
    const std::optional<JournalContent> journal =
        ReadJournal(settings.journalFolder, settings.outputPath);
    if (!journal) {
        check.reason = "no interrupted run to resume for this file";
        return check;
    }
    check.reason = JournalDifference(*journal, JournalKeyFor(settings.outputPath, settings.siteHost,
                                                             settings.outputFormat, selection));
    if (!check.reason.empty()) {
        check.state = ResumeCheck::State::Differs;
        return check;
    }
    // A journal in use still gets its counts below. They are as of the read above, so a run that
    // is still writing may have gone further since.
    check.state = JournalInUse(settings.journalFolder, settings.outputPath)
                      ? ResumeCheck::State::InUse
                      : ResumeCheck::State::Resumable;
    check.spotsFetched = journal->SpotsFetched();
    check.spotsLeft = journal->SpotsLeft();
    check.someSearchesUnread = journal->SomeSearchesUnread();
    check.searchesUnread = journal->SearchesUnread();
    check.started = journal->started;
    return check;
}

// Whether another run (its journal for the path is locked), or another program holding the
// existing file's lock, would make the start refuse the output now. The file is only opened
// and closed again, never made.
bool OutputBusy(const EngineSettings& settings) {
    if (settings.outputStream != nullptr)
        return false;
    if (!settings.journalFolder.empty() &&
        JournalInUse(settings.journalFolder, settings.outputPath))
        return true;
    // A missing path, a folder or a pipe gives false here, as does a failed query, so the open
    // below is tried on regular files alone.
    std::error_code unknown;
    if (!std::filesystem::is_regular_file(settings.outputPath, unknown))
        return false;
    const Result<LockedFile> file = LockedFile::Open(settings.outputPath);
    // Other failures to open, such as a refused permission, do not count as busy.
    return !file && file.Error().kind == RunError::OutputBusy;
}

EngineSettings SettingsFor(const RunRequest& request, const std::filesystem::path& pageFile) {
    EngineSettings settings;
    settings.siteHost = request.siteHost;
    settings.proxy = request.proxy;
    settings.tempFile = pageFile;
    settings.outputFormat = request.outputFormat;
    settings.outputStream = request.outputStream;
    // For a stream, the output path and journal folder stay at their defaults even when the
    // request names them, so no later step touches a file by mistake.
    if (request.outputStream == nullptr) {
        settings.outputPath = request.outputPath;
        settings.journalFolder = request.journalFolder;
    }
    settings.spotPause = request.spotPause;
    settings.downloadLimits = request.downloadLimits;
    settings.retryWaits = request.retryWaits;
    settings.outage = request.outage;
    settings.resume = request.resume;
    settings.compare = request.compare;
    return settings;
}

}  // namespace

PageFile::PageFile(std::filesystem::path path, std::unique_ptr<PrivateTempDir> folder)
    : path_(std::move(path)), folder_(std::move(folder)) {}
// Defaulted here, where PrivateTempDir is a complete type: the unique_ptr member needs that to
// destroy it.
PageFile::PageFile(PageFile&&) noexcept = default;
PageFile& PageFile::operator=(PageFile&&) noexcept = default;
PageFile::~PageFile() = default;

// Empty when the page file lies in the preferred folder, since PreparePageFile then passes no
// folder object.
std::filesystem::path PageFile::PrivateFolder() const {
    return folder_ && folder_->Path() ? *folder_->Path() : std::filesystem::path();
}

Result<PageFile> PreparePageFile(const std::filesystem::path& preferredFolder,
                                 std::string_view program) {
    if (!preferredFolder.empty()) {
        std::filesystem::path besideProgram = preferredFolder / kPageFileName;
        // A failure here is not reported: the private temp folder is tried next, and only its
        // failure reaches the caller.
        if (CanCreatePageFile(besideProgram))
            return PageFile(std::move(besideProgram), nullptr);
    }
    auto folder = std::make_unique<PrivateTempDir>(program);
    if (!folder->Path())
        return Problem{RunError::PageNotStored,
                       "cannot create a private temp folder: " + folder->Error()};
    std::filesystem::path pageFile = *folder->Path() / kPageFileName;
    if (!CanCreatePageFile(pageFile))
        return Problem{RunError::PageNotStored, "cannot create " + PathText(pageFile)};
    // The folder object moves into the result together with the path, so it lives as long as the
    // page file that lies in it.
    return PageFile(std::move(pageFile), std::move(folder));
}

PreparedRun PrepareRun(const RunRequest& request, PageFile pageFile) {
    // Copies the page file's path while `pageFile` is still whole; it is moved into the result at
    // the end.
    EngineSettings settings = SettingsFor(request, pageFile.Path());
    ResumeCheck resume = CheckResume(settings, request.selection);
    std::optional<std::filesystem::path> earlier;
    std::filesystem::path staged;
    // With a stream, both `earlier` and `staged` stay empty: there is no file to replace and none
    // to save beside it.
    if (settings.outputStream == nullptr) {
        std::error_code ignored;
        if (std::filesystem::exists(settings.outputPath, ignored))
            earlier = settings.outputPath;
        // Links are followed before the staged path is built, so that it derives from the real
        // file and not from a link to it. The process id goes in as well, to tell apart the staged
        // files of two processes.
        if (settings.outputFormat == OutputFormat::Workbook)
            staged = StagedPathFor(
                std::filesystem::absolute(FileBehindLinks(settings.outputPath), ignored),
                CurrentProcessId());
    }
    // Worked out before the return below moves `settings` away. It is a snapshot that holds no
    // lock: another run can still take the output before this one starts, and RunJournal::Lock
    // then refuses it.
    const bool busy = OutputBusy(settings);
    return {std::move(settings),
            request.selection,
            std::move(pageFile),
            std::move(resume),
            std::move(earlier),
            std::move(staged),
            busy};
}

}  // namespace kestrova
