// Windows side of the stop signals: Ctrl-C and Ctrl-Break stop a run as SIGINT does, closing
// the console window as SIGHUP does, logging off and shutting down as SIGTERM does. A second event
// ends the process at once, removing the run's private temp folder (and a new empty output file and
// a workbook's staged file) on the way out.
//
// Windows ends the process soon after the handler returns from a close, log-off or shut-down
// event, so the handler waits there (within the system's grace of about 5 s) until the run has
// reached its end, which it shows by removing its temp folder.
#include <windows.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <system_error>

#include "cli/ended_at_once.h"
#include "cli/stop_signal.h"

#include "cli/run_report_status.h"

namespace kestrova {
namespace {

// Raised by the console's handler thread; set before the handler is installed.
RunStop* runStop = nullptr;
std::atomic<int> events{0};
std::atomic<StopCause> firstCause{StopCause::None};
std::wstring tempFolderPath;  // set before the handler is installed, never changed after
std::wstring newOutputPath;   // likewise; empty when the output file existed before the run
std::wstring stagedPath;      // likewise; empty for a CSV run

constexpr DWORD kCloseGraceMs = 4000;  // below the system's own limit
constexpr DWORD kPollMs = 50;

bool TempFolderGone() {
    return tempFolderPath.empty() ||
           GetFileAttributesW(tempFolderPath.c_str()) == INVALID_FILE_ATTRIBUTES;
}

void RemoveTempFolder() {
    std::error_code ignored;
    if (!tempFolderPath.empty())
        std::filesystem::remove_all(tempFolderPath, ignored);
}

// A file this run made and never wrote to was not there before: it goes too.
void RemoveNewOutputWhileEmpty() {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!newOutputPath.empty() &&
        GetFileAttributesExW(newOutputPath.c_str(), GetFileExInfoStandard, &data) &&
        (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
        data.nFileSizeLow == 0 && data.nFileSizeHigh == 0)
        DeleteFileW(newOutputPath.c_str());
}

// The workbook being assembled would only be cleared away by the next run on its file.
void RemoveStagedFile() {
    const DWORD attributes =
        stagedPath.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(stagedPath.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0)
        DeleteFileW(stagedPath.c_str());
}

StopCause CauseOf(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            return StopCause::Interrupt;
        case CTRL_CLOSE_EVENT:
            return StopCause::HangUp;
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            return StopCause::Terminate;
        default:
            return StopCause::None;
    }
}

std::atomic<bool> saving{false};  // the workbook is being saved

BOOL WINAPI OnConsoleEvent(DWORD event) {
    const StopCause cause = CauseOf(event);
    if (cause == StopCause::None)
        return FALSE;
    const bool closing = cause != StopCause::Interrupt;
    if (events.fetch_add(1) > 0) {
        // A second event: the run may be stuck in a download, so end now, leaving nothing.
        RemoveTempFolder();
        RemoveNewOutputWhileEmpty();
        RemoveStagedFile();
        DWORD written = 0;
        const std::string_view ended = EndedAtOnceLine();
        WriteFile(GetStdHandle(STD_ERROR_HANDLE), ended.data(), static_cast<DWORD>(ended.size()),
                  &written, nullptr);
        ExitProcess(static_cast<UINT>(ExitStatusOfStop(cause)));
    }
    firstCause = cause;
    runStop->Raise();
    if (saving.load()) {
        DWORD written = 0;
        WriteFile(GetStdHandle(STD_ERROR_HANDLE), kStopAfterTheSaveLine.data(),
                  static_cast<DWORD>(kStopAfterTheSaveLine.size()), &written, nullptr);
    }
    if (closing) {
        for (DWORD waited = 0; waited < kCloseGraceMs && !TempFolderGone(); waited += kPollMs)
            Sleep(kPollMs);
        RemoveTempFolder();
    }
    return TRUE;
}

}  // namespace

const RunStop& InstallStopSignals(const std::filesystem::path& tempFolder,
                                  const std::filesystem::path& newOutput,
                                  const std::filesystem::path& staged) {
    static RunStop stop;
    runStop = &stop;
    tempFolderPath = tempFolder.wstring();
    newOutputPath = newOutput.wstring();
    stagedPath = staged.wstring();
    SetConsoleCtrlHandler(&OnConsoleEvent, TRUE);
    return stop;
}

// Windows has no SIGPIPE: a write to a closed pipe already fails with an error.
void IgnoreBrokenPipes() {}

bool SaveUnderway() {
    saving = true;
    return events.load() > 0;
}

StopCause StopCauseOfRun() {
    return firstCause;
}

const char* StopKeysText() {
    return "Ctrl-C (or Ctrl-Break, or closing the console)";
}

// Windows ends the process itself soon after a closed console, a log-off or a shut-down, so
// their exit statuses are not promised.
const char* StopCauseText(StopCause cause) {
    return cause == StopCause::Interrupt ? "Ctrl-C or Ctrl-Break" : nullptr;
}

}  // namespace kestrova
