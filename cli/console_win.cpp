#include "cli/console_win.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

namespace kestrova {

Utf8Console::Utf8Console() : savedOutputCodePage_(GetConsoleOutputCP()) {
    if (savedOutputCodePage_ != 0)
        SetConsoleOutputCP(CP_UTF8);
    // Progress and messages go to standard error: the console's escape sequences there.
    HANDLE messages = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (messages != INVALID_HANDLE_VALUE && GetConsoleMode(messages, &mode)) {
        savedOutputMode_ = mode;
        restoreMode_ = SetConsoleMode(messages, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
        // The UTF-8 bytes go to the console as they are, each message in one write: a C library
        // in text mode may read them in the ANSI code page on their way (Wine's does), and an
        // unbuffered stream may hand the console a character's bytes one by one. Every message
        // is flushed when written; the console starts a new line at each LF by itself.
        _setmode(_fileno(stderr), _O_BINARY);
        std::setvbuf(stderr, nullptr, _IOFBF, 4096);
    }
}

Utf8Console::~Utf8Console() {
    if (savedOutputCodePage_ != 0)
        SetConsoleOutputCP(savedOutputCodePage_);
    if (restoreMode_)
        SetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), savedOutputMode_);
}

}  // namespace kestrova
