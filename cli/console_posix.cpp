// POSIX side of the console: a terminal takes UTF-8 and escape sequences as it is.
#include "cli/console.h"

namespace kestrova {

struct CommandConsole::Saved {};

CommandConsole::CommandConsole() = default;
CommandConsole::~CommandConsole() = default;

}  // namespace kestrova
