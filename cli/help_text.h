// What kestrova-fetch prints for --help and --list. The help fits 80 columns (kanji counted as
// two) and keeps the shape a man page is made from: a "Usage:" line, option lines starting
// "  -x, --long", and sections such as "Exit status:" and "Examples:".
#pragma once

#include <string>

namespace kestrova {

std::string HelpText();

// Every prefecture with its number and every category with its code, one a line.
std::string ListText();

}  // namespace kestrova
