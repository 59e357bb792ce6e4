// Everything tvr.ini decides, found once at start-up: the program folder, where tvr.ini lives,
// the file read, the site and proxy, and the remembered selection. The window and
// `kestrova --version` both start from this one result.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "settings/selection_settings.h"
#include "settings/settings_place.h"
#include "settings/site_settings.h"

namespace kestrova {

struct ResolvedSettings {
    std::filesystem::path programFolder;
    SettingsPlace place;
    std::optional<std::filesystem::path> fileRead;  // the tvr.ini whose values these are
    // Why `fileRead` could not be understood: then every value is the default, and the file is
    // kept as it is (nothing is saved over it).
    ProfileProblem fileProblem = ProfileProblem::None;
    SiteSettings site;
    std::optional<SavedChecks> checks;  // nothing without a file
};

ResolvedSettings ResolveSettings(std::filesystem::path programFolder, std::string_view defaultHost);

}  // namespace kestrova
