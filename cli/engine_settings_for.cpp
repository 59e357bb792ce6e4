/*
 * Gathers the engine's settings from the parsed arguments and the resolved site. Host and proxy
 * come from the site, where options and settings file are already weighed up.
 */
#include "cli/engine_settings_for.h"

#include "settings/settings_place.h"

namespace kestrova {

EngineSettings EngineSettingsFor(const FetchArgs& args, const CommandSite& site,
                                 const std::filesystem::path& tempFile, std::FILE* standardOutput) {
    EngineSettings settings;
    settings.siteHost = site.host;
    settings.proxy = site.proxy;
    settings.tempFile = tempFile;
    settings.spotPause = args.delay;
    settings.outputFormat = args.format;
    settings.outage.limit = args.outageLimit;
    settings.resume = args.resume;
    settings.compare = args.compare;
    // Only a run that writes a file gets a journal folder.
    if (args.outputToStdout) {
        settings.outputStream = standardOutput;
    } else {
        settings.outputPath = args.output;
        settings.journalFolder = UserStateFolder();
    }
    return settings;
}

}  // namespace kestrova
