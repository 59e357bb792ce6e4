#include "cli/console_win.h"

#include <windows.h>

namespace kestrova {

Utf8Console::Utf8Console() : savedOutputCodePage_(GetConsoleOutputCP()) {
    if (savedOutputCodePage_ != 0)
        SetConsoleOutputCP(CP_UTF8);
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (output != INVALID_HANDLE_VALUE && GetConsoleMode(output, &mode)) {
        savedOutputMode_ = mode;
        restoreMode_ = SetConsoleMode(output, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
    }
}

Utf8Console::~Utf8Console() {
    if (savedOutputCodePage_ != 0)
        SetConsoleOutputCP(savedOutputCodePage_);
    if (restoreMode_)
        SetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), savedOutputMode_);
}

}  // namespace kestrova
