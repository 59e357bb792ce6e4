#include "cli/stop_signal.h"

#include <unistd.h>

#include <climits>
#include <cstring>

namespace kestrova {
namespace {

volatile std::sig_atomic_t stopSignal = 0;

// Copied before the handler is installed: a handler may only call async-signal-safe functions.
char tempFilePath[PATH_MAX];
char tempFolderPath[PATH_MAX];

void CopyPath(char (&to)[PATH_MAX], const std::filesystem::path& from) {
    const std::string& text = from.native();
    const std::size_t length = text.size() < PATH_MAX ? text.size() : 0;
    std::memcpy(to, text.data(), length);
    to[length] = '\0';
}

extern "C" void OnStopSignal(int signalNumber) {
    if (stopSignal == 0) {
        stopSignal = signalNumber;
        return;
    }
    // A second signal: the run may hang in a download, so end now and leave nothing behind.
    if (tempFilePath[0] != '\0')
        ::unlink(tempFilePath);
    if (tempFolderPath[0] != '\0')
        ::rmdir(tempFolderPath);
    ::_exit(130);
}

}  // namespace

const volatile std::sig_atomic_t& InstallStopSignals(const std::filesystem::path& tempFile,
                                                     const std::filesystem::path& tempFolder) {
    CopyPath(tempFilePath, tempFile);
    CopyPath(tempFolderPath, tempFolder);
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    return stopSignal;
}

}  // namespace kestrova
