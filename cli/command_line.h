// The command's arguments as UTF-8 text, without the program's name.
#pragma once

#include <string>
#include <vector>

namespace kestrova {

// On Windows they are read from the wide command line: `argv` holds them in the ANSI code page,
// which loses any Japanese name that code page lacks.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

}  // namespace kestrova
