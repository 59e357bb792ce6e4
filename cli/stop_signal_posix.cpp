#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstring>

#include "cli/ended_at_once.h"
#include "cli/stop_signal.h"

#include "cli/run_report_status.h"

namespace kestrova {
namespace {

volatile std::sig_atomic_t stopSignals = 0;  // how many have come
volatile std::sig_atomic_t firstSignal = 0;  // the number of the first one
volatile std::sig_atomic_t saving = 0;       // the workbook is being saved
RunStop* runStop = nullptr;                  // set before the handlers are installed

// Copied before the handler is installed: a handler may only call async-signal-safe functions.
char tempFolderPath[PATH_MAX];
char newOutputPath[PATH_MAX];
char stagedPath[PATH_MAX];

void CopyPath(const std::filesystem::path& path, char (&buffer)[PATH_MAX]) {
    const std::string& text = path.native();
    const std::size_t length = text.size() < PATH_MAX ? text.size() : 0;
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

// The entries of the folder, removed with raw system calls (readdir may allocate).
void EmptyFolder(const char* folder) {
    const int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    alignas(8) char buffer[4096];
    for (;;) {
        const long size = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
        if (size <= 0)
            break;
        for (long offset = 0; offset < size;) {
            // struct linux_dirent64: inode, offset, record length, type, then the name.
            unsigned short recordLength = 0;
            std::memcpy(&recordLength, buffer + offset + 16, sizeof recordLength);
            const char* name = buffer + offset + 19;
            if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
                ::unlinkat(fd, name, 0);
            offset += recordLength;
        }
    }
    ::close(fd);
}

StopCause CauseOf(int signalNumber) {
    switch (signalNumber) {
        case SIGINT:
            return StopCause::Interrupt;
        case SIGHUP:
            return StopCause::HangUp;
        case SIGTERM:
            return StopCause::Terminate;
        default:
            return StopCause::None;
    }
}

extern "C" void OnStopSignal(int signalNumber) {
    if (stopSignals == 0) {
        stopSignals = 1;
        firstSignal = signalNumber;
        runStop->Raise();  // an atomic store and one write(): async-signal-safe
        if (saving != 0)
            (void)!::write(STDERR_FILENO, kStopAfterTheSaveLine.data(),
                           kStopAfterTheSaveLine.size());
        return;
    }
    // A second signal: the run may be stuck in a download, so end now and leave nothing behind.
    if (tempFolderPath[0] != '\0') {
        EmptyFolder(tempFolderPath);
        ::rmdir(tempFolderPath);
    }
    // A file this run made and never wrote to was not there before: it goes too.
    struct stat output {};
    if (newOutputPath[0] != '\0' && ::lstat(newOutputPath, &output) == 0 &&
        S_ISREG(output.st_mode) && output.st_size == 0)
        ::unlink(newOutputPath);
    // The workbook being assembled would only be cleared away by the next run on its file.
    struct stat staged {};
    if (stagedPath[0] != '\0' && ::lstat(stagedPath, &staged) == 0 && S_ISREG(staged.st_mode))
        ::unlink(stagedPath);
    const std::string_view ended = EndedAtOnceLine();
    (void)!::write(STDERR_FILENO, ended.data(), ended.size());
    ::_exit(ExitStatusOfStop(CauseOf(signalNumber)));
}

}  // namespace

const RunStop& InstallStopSignals(const std::filesystem::path& tempFolder,
                                  const std::filesystem::path& newOutput,
                                  const std::filesystem::path& staged) {
    static RunStop stop;
    runStop = &stop;
    CopyPath(tempFolder, tempFolderPath);
    CopyPath(newOutput, newOutputPath);
    CopyPath(staged, stagedPath);

    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(signalNumber, &action, nullptr);
    return stop;
}

bool SaveUnderway() {
    saving = 1;
    return stopSignals != 0;
}

void IgnoreBrokenPipes() {
    std::signal(SIGPIPE, SIG_IGN);
}

StopCause StopCauseOfRun() {
    return CauseOf(firstSignal);
}

const char* StopKeysText() {
    return "Ctrl-C (or SIGTERM, SIGHUP)";
}

const char* StopCauseText(StopCause cause) {
    switch (cause) {
        case StopCause::Interrupt:
            return "Ctrl-C (SIGINT)";
        case StopCause::HangUp:
            return "SIGHUP";
        case StopCause::Terminate:
            return "SIGTERM";
        case StopCause::None:
            break;
    }
    return nullptr;
}

}  // namespace kestrova
