// The site and proxy a run of the command uses, and where each came from: --host and --proxy,
// else the settings file (the tvr.ini the window reads, or the one --settings names), else the
// build's defaults. A fault in the file that would change the site or proxy in force stops the
// run: a cron job must not harvest another site than the one the file was meant to name.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/fetch_args.h"

namespace kestrova {

enum class SettingSource { Default, SettingsFile, Option };

struct CommandSite {
    std::optional<std::filesystem::path> fileRead;  // nothing: no settings file
    std::filesystem::path fileLookedFor;            // where tvr.ini would be, for "none"
    bool fileNamed = false;                         // by --settings
    std::string host;
    SettingSource hostSource = SettingSource::Default;
    std::string proxy;  // empty: direct access
    SettingSource proxySource = SettingSource::Default;
    // What is wrong with the file, one line each: `blocking` concerns a value the run would
    // use, `overridden` one that an option replaces.
    std::vector<std::string> blocking;
    std::vector<std::string> overridden;
    std::string usageError;  // --settings names no file that can be read
};

CommandSite ResolveCommandSite(const FetchArgs& args, const std::filesystem::path& programFolder);

// The lines --version gives about the settings: the file, the host and proxy in force with
// their sources, and what is wrong with the file.
std::string CommandSiteText(const CommandSite& site);

}  // namespace kestrova
