// Windows side of the console: UTF-8 output and escape sequences on the console while the
// command runs, both restored at the end; standard output in binary mode, and both streams
// buffered when they are the console.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "cli/console.h"

namespace kestrova {

struct CommandConsole::Saved {
    UINT outputCodePage = 0;
    DWORD outputMode = 0;
    bool restoreMode = false;
};

namespace {

// The UTF-8 bytes go to the console as they are, each message in one write: a C library in
// text mode may read them in the ANSI code page on their way (Wine's does), and an unbuffered
// stream hands the console a character's bytes one by one, which it shows as stray bytes.
void WriteWholeToTheConsole(std::FILE* stream, DWORD handle) {
    DWORD mode = 0;
    if (!GetConsoleMode(GetStdHandle(handle), &mode))
        return;
    _setmode(_fileno(stream), _O_BINARY);
    std::setvbuf(stream, nullptr, _IOFBF, 4096);
}

}  // namespace

CommandConsole::CommandConsole() : saved_(std::make_unique<Saved>()) {
    saved_->outputCodePage = GetConsoleOutputCP();
    if (saved_->outputCodePage != 0)
        SetConsoleOutputCP(CP_UTF8);
    // Progress and messages go to standard error: the console's escape sequences there.
    HANDLE messages = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (messages != INVALID_HANDLE_VALUE && GetConsoleMode(messages, &mode)) {
        saved_->outputMode = mode;
        saved_->restoreMode =
            SetConsoleMode(messages, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
    }
    // Every message is flushed when written; the help and the version when the command ends;
    // the console starts a new line at each LF by itself.
    WriteWholeToTheConsole(stderr, STD_ERROR_HANDLE);
    WriteWholeToTheConsole(stdout, STD_OUTPUT_HANDLE);
    // A CSV on standard output keeps its CR LF line ends as written.
    _setmode(_fileno(stdout), _O_BINARY);
}

CommandConsole::~CommandConsole() {
    // What is still buffered goes out in the code page it was written for.
    std::fflush(stdout);
    std::fflush(stderr);
    if (saved_->outputCodePage != 0)
        SetConsoleOutputCP(saved_->outputCodePage);
    if (saved_->restoreMode)
        SetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), saved_->outputMode);
}

}  // namespace kestrova
