// kestrova-fetch as a function: arguments in, exit status out.
#pragma once

#include <cstdio>
#include <filesystem>
#include <span>
#include <string_view>

#include "cli/run_report.h"

namespace kestrova {

// Runs the command for the arguments after the program name, with the settings file the window
// in `programFolder` would read; help, version, the lists and the CSV with "--output -" go to
// `out`, progress and messages to `err`.
int RunFetchCommand(std::span<const std::string_view> arguments,
                    const std::filesystem::path& programFolder, std::FILE* out, std::FILE* err);

}  // namespace kestrova
