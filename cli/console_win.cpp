#include "cli/console_win.h"

#include <io.h>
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

int ConsoleColumns(std::FILE* stream) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (handle == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(handle, &info))
        return 0;
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    return columns > 0 ? columns : 80;
}

}  // namespace kestrova
