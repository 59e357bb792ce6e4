// Windows side of the console: UTF-8 output and escape sequences on the console while the
// command runs, both restored at the end; standard output in binary mode.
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
        // The UTF-8 bytes go to the console as they are, each message in one write: a C library
        // in text mode may read them in the ANSI code page on their way (Wine's does), and an
        // unbuffered stream may hand the console a character's bytes one by one. Every message
        // is flushed when written; the console starts a new line at each LF by itself.
        _setmode(_fileno(stderr), _O_BINARY);
        std::setvbuf(stderr, nullptr, _IOFBF, 4096);
    }
    // A CSV on standard output keeps its CR LF line ends as written.
    _setmode(_fileno(stdout), _O_BINARY);
}

CommandConsole::~CommandConsole() {
    if (saved_->outputCodePage != 0)
        SetConsoleOutputCP(saved_->outputCodePage);
    if (saved_->restoreMode)
        SetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), saved_->outputMode);
}

}  // namespace kestrova
