// What ended a run early, or kept it from starting, as a kind the front ends word for
// themselves: the window in Japanese from the kind, the command and logs from the English text
// that comes with it (common/result.h).
#pragma once

namespace kestrova {

enum class RunError {
    None,
    OutputBusy,            // another run, or the system, holds the output file (it is in use)
    OutputFolderMissing,   // the output's folder does not exist
    OutputFolderDenied,    // no new file may be made in the output's folder (or its disk is
                           // read-only)
    OutputFileDenied,      // the existing output file may not be written
    OutputNotAFile,        // the output is a named pipe or a socket: rows written there would be
                           // lost, or hold the run, while nothing reads them
    OutputNotOpened,       // the output file cannot be opened for another reason
    JournalFolderMissing,  // the state folder that keeps the run's journal cannot be made (a
                           // file stands where it or a folder above it should be)
    JournalFolderDenied,   // the state folder may not be written
    JournalNotOpened,      // the run's journal cannot be kept there for another reason
    PageNotStored,         // a page could not be stored in the page file (a full disk)
    PageNotRead,           // the page file could not be read back
    OutputNotWritten,      // a row could not be written to the output (a full disk)
    OutputNotKept,         // the finished output could not be written or put in the file's
                           // place; the old file stays as it was
    SiteAway,              // the site stopped answering for longer than the outage limit
    ResumeMismatch,        // a resume was asked for, but the file's journal tells of no
                           // interrupted run, or of another one (another selection, site or kind)
    Unexpected,            // anything else
};

// The state folder's, not the output's: the window names that folder.
constexpr bool IsJournalError(RunError kind) {
    return kind == RunError::JournalFolderMissing || kind == RunError::JournalFolderDenied ||
           kind == RunError::JournalNotOpened;
}

}  // namespace kestrova
