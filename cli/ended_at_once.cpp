/*
 * Builds the line for a second stop signal ahead of time in a static buffer, so that a signal
 * handler only has to read it. A lineLength of zero makes EndedAtOnceLine fall back to a constant.
 */
#include "cli/ended_at_once.h"

#include <cstring>

#include "cli/stop_signal.h"

namespace kestrova {

namespace {

char line[8192];
std::size_t lineLength = 0;

}  // namespace

void SetEndedAtOnceCommand(std::string_view command, bool workbook) {
    std::string_view fixed = workbook ? kWorkbookEndedAtOnceLine : kEndedAtOnceLine;
    fixed.remove_suffix(1);  // its line end
    constexpr std::string_view kContinue = "; to continue, run: ";
    const std::size_t length = fixed.size() + kContinue.size() + command.size() + 1;
    // A command too long for the buffer is left out whole, never cut short.
    if (command.empty() || length > sizeof line) {
        lineLength = 0;
        return;
    }
    std::memcpy(line, fixed.data(), fixed.size());
    std::memcpy(line + fixed.size(), kContinue.data(), kContinue.size());
    std::memcpy(line + fixed.size() + kContinue.size(), command.data(), command.size());
    line[length - 1] = '\n';
    lineLength = length;
}

std::string_view EndedAtOnceLine() {
    return lineLength > 0 ? std::string_view(line, lineLength) : kEndedAtOnceLine;
}

}  // namespace kestrova
