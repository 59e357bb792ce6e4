// The engine's settings for a run of the command.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

#include "cli/fetch_args.h"
#include "fetch/engine_settings.h"

namespace kestrova {

// `tempFile` lies in the run's private folder; with --output - the rows go to `standardOutput`.
EngineSettings EngineSettingsFor(const FetchArgs& args, const std::filesystem::path& tempFile,
                                 std::FILE* standardOutput);

// What this build's engine cannot do of what `args` ask (empty when it can do all of it).
std::string UnsupportedByEngine(const FetchArgs& args);

}  // namespace kestrova
