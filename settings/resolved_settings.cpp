/*
 * Gathers the start-up settings in one pass, reading the site and the saved selection from a
 * single ProfileFile.
 */
#include "settings/resolved_settings.h"

#include <utility>

namespace kestrova {

ResolvedSettings ResolveSettings(std::filesystem::path programFolder,
                                 std::string_view defaultHost) {
    ResolvedSettings settings;
    settings.place = FindSettingsPlace(programFolder);
    // Moved only now, because FindSettingsPlace above still needs the path.
    settings.programFolder = std::move(programFolder);
    settings.fileRead = SettingsToRead(settings.place);
    // No file reads as an empty one: every value is the default.
    const ProfileFile file(settings.fileRead.value_or(std::filesystem::path()));
    settings.fileProblem = file.Problem();
    settings.site = ReadSiteSettings(file, defaultHost);
    // Leaves `checks` unset for an absent or unreadable file, unlike a file that merely lacks the
    // keys.
    if (settings.fileRead && settings.fileProblem == ProfileProblem::None) {
        settings.checks = ReadSavedChecks(file);
    }
    return settings;
}

}  // namespace kestrova
