#include "cli/ended_at_once.h"

#include <cstring>

#include "cli/stop_signal.h"

namespace kestrova {

namespace {

char line[8192];
std::size_t lineLength = 0;

}  // namespace

void SetEndedAtOnceCommand(std::string_view command) {
    constexpr std::string_view kStart =
        "kestrova-fetch: interrupted at once; the rows written so far are kept; to continue, "
        "run: ";
    if (command.empty() || kStart.size() + command.size() + 1 > sizeof line) {
        lineLength = 0;
        return;
    }
    std::memcpy(line, kStart.data(), kStart.size());
    std::memcpy(line + kStart.size(), command.data(), command.size());
    line[kStart.size() + command.size()] = '\n';
    lineLength = kStart.size() + command.size() + 1;
}

std::string_view EndedAtOnceLine() {
    return lineLength > 0 ? std::string_view(line, lineLength) : kEndedAtOnceLine;
}

}  // namespace kestrova
