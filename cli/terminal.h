// What the command needs to know about the terminal it writes to.
#pragma once

#include <cstdio>

namespace kestrova {

// The width of the terminal `stream` writes to, or 0 when it is not a terminal.
int TerminalColumns(std::FILE* stream);

}  // namespace kestrova
