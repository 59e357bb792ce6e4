// What `kestrova --version` and `kestrova --help` print: the version, and what the window
// reads (the settings file, Host and Proxy, and what is wrong with them). Needs no display.
#pragma once

#include <string>

#include "settings/resolved_settings.h"

namespace kestrova {

std::string VersionText(const ResolvedSettings& settings);
std::string HelpText(const ResolvedSettings& settings);
// For an argument the program does not know.
std::string UsageErrorText(const std::string& stray);

}  // namespace kestrova
