// The engine's settings for a run of the command.
#pragma once

#include <cstdio>
#include <filesystem>

#include "cli/command_site.h"
#include "cli/fetch_args.h"
#include "run/engine_settings.h"

namespace kestrova {

// `tempFile` lies in the run's private folder; with --output - the rows go to `standardOutput`.
EngineSettings EngineSettingsFor(const FetchArgs& args, const CommandSite& site,
                                 const std::filesystem::path& tempFile, std::FILE* standardOutput);

}  // namespace kestrova
