// Windows side of the stop signals: Ctrl-C and Ctrl-Break stop a run as SIGINT does, closing
// the console window, logging off and shutting down as SIGTERM does. A second event ends the
// process at once, removing the run's temp file and folder on the way out.
//
// Windows ends a process soon after its handler returns from a close, log-off or shut-down
// event, so for those the handler waits (within the system's grace of about 5 s) until the run
// says it has reached its end through MarkRunEnded().
#include <windows.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <string>

#include "cli/stop_signal.h"

namespace kestrova {
namespace {

// Written by the console's handler thread, read by the run: lock-free and only ever set once
// before a second event, so the run's volatile read sees it.
volatile std::sig_atomic_t stopSignal = 0;
std::atomic<int> events{0};
HANDLE runEnded = nullptr;  // a manual-reset event, made once and kept for the process
std::wstring tempFilePath;
std::wstring tempFolderPath;

constexpr DWORD kCloseGraceMs = 4000;  // below the system's own limit

void RemoveTempFiles() {
    if (!tempFilePath.empty())
        DeleteFileW(tempFilePath.c_str());
    if (!tempFolderPath.empty())
        RemoveDirectoryW(tempFolderPath.c_str());
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
    const bool closing =
        event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT;
    if (!closing && event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE;
    if (events.fetch_add(1) > 0) {
        // A second event: the run may hang in a download, so end now and leave nothing behind.
        RemoveTempFiles();
        ExitProcess(130);
    }
    stopSignal = closing ? SIGTERM : SIGINT;
    if (closing) {
        WaitForSingleObject(runEnded, kCloseGraceMs);
        RemoveTempFiles();
    }
    return TRUE;
}

}  // namespace

const volatile std::sig_atomic_t& InstallStopSignals(const std::filesystem::path& tempFile,
                                                     const std::filesystem::path& tempFolder) {
    tempFilePath = tempFile.wstring();
    tempFolderPath = tempFolder.wstring();
    if (runEnded == nullptr)
        runEnded = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(&OnConsoleEvent, TRUE);
    return stopSignal;
}

void MarkRunEnded() {
    if (runEnded != nullptr)
        SetEvent(runEnded);
}

}  // namespace kestrova
