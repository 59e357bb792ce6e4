// The line a second stop signal writes on its way out: fixed, with the command that continues
// the run when the run has a file (and so a journal). The command is copied in before the
// handlers can run, so that writing the line needs nothing but one system call.
#pragma once

#include <string_view>

namespace kestrova {

// The command that continues the run (empty for none), after the fixed line for a CSV run or for
// a workbook run. Call before the stop handlers are installed.
void SetEndedAtOnceCommand(std::string_view command, bool workbook);

// The whole line, with its line end; safe to call from a signal handler.
std::string_view EndedAtOnceLine();

}  // namespace kestrova
