/*
 * Merges the command-line options over one settings file, value by value, and sorts the file's
 * faults by whether they still matter. NamedFile (for --settings) and FileTheWindowReads
 * (otherwise) fill the same FileSettings, so the merge need not know how the file was found.
 * ResolveCommandSite returns early on a usage error; past that point it sets the host and proxy
 * with their sources, and SortNotes splits the notes into blocking and overridden. CommandSiteText
 * prints the outcome from the CommandSite alone.
 */
#include "cli/command_site.h"

#include <string_view>
#include <system_error>
#include <utility>

#include "common/path_text.h"
#include "kestrova_config.h"
#include "settings/profile_file.h"
#include "settings/resolved_settings.h"
#include "settings/settings_notes.h"
#include "settings/site_settings.h"

namespace kestrova {
namespace {

// The file's values, or why the file --settings names cannot be used.
struct FileSettings {
    // Empty when there is no settings file; SortNotes then has nothing to sort, and the path to
    // report is fileLookedFor.
    std::optional<std::filesystem::path> fileRead;
    std::filesystem::path fileLookedFor;
    ProfileProblem problem = ProfileProblem::None;
    SiteSettings site;
    // Filled by NamedFile only. Faults in a file found by the window's search go through SortNotes
    // instead, where an option can still override them.
    std::string usageError;
};

FileSettings NamedFile(const std::filesystem::path& path) {
    FileSettings read{path, path, ProfileProblem::None, {}, {}};
    std::error_code error;
    // The error_code overload does not throw when the lookup fails; the outcome is in the status.
    // Links are followed, so a link to a regular file is accepted.
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status)) {
        read.usageError = "--settings: " + PathText(path) + " does not exist";
        return read;
    }
    if (!std::filesystem::is_regular_file(status)) {
        read.usageError = "--settings: " + PathText(path) + " is not a file";
        return read;
    }
    const ProfileFile file(path);
    read.problem = file.Problem();
    read.site = ReadSiteSettings(file, kDefaultSiteHost);
    // front() needs SettingsNotes to return at least one note for any problem other than None. A
    // file that reads well but holds a bad value sets no usage error here: its notes are left for
    // SortNotes.
    if (read.problem != ProfileProblem::None)
        read.usageError =
            "--settings: " + SettingsNotes(path, read.problem, read.site).front().text;
    return read;
}

// The tvr.ini the window would read, found the same way.
FileSettings FileTheWindowReads(const std::filesystem::path& programFolder) {
    ResolvedSettings resolved = ResolveSettings(programFolder, kDefaultSiteHost);
    return {
        resolved.fileRead, resolved.place.file, resolved.fileProblem, std::move(resolved.site), {}};
}

// "--host", "--proxy", or "--host and --proxy": the options that would replace what a note
// concerns, and whether all of them were given.
struct Replacing {
    std::string options;
    bool given = false;
};

// A note whose key is neither Host nor Proxy is taken to touch both values, so --host alone does
// not replace it: the proxy would still come from the file.
Replacing ReplacingOptions(const SettingsNote& note, const FetchArgs& args) {
    if (note.key == "Host")
        return {"--host", args.host.has_value()};
    if (note.key == "Proxy")
        return {"--proxy", args.proxy.has_value()};
    return {"--host and --proxy", args.host && args.proxy};
}

void SortNotes(const FileSettings& read, const FetchArgs& args, CommandSite& site) {
    if (!read.fileRead)
        return;
    for (const SettingsNote& note : SettingsNotes(*read.fileRead, read.problem, read.site)) {
        const Replacing replacing = ReplacingOptions(note, args);
        if (replacing.given) {
            // An empty key goes with the two options together, hence the plural verb. A Host note
            // with --host given ends in "; --host is used instead".
            site.overridden.push_back(note.text + "; " + replacing.options + " " +
                                      (note.key.empty() ? "are" : "is") + " used instead");
        } else {
            site.blocking.push_back(note.text + "; nothing is harvested until it is mended or " +
                                    replacing.options + " " + (note.key.empty() ? "are" : "is") +
                                    " given");
        }
    }
}

// " (from --host)", " (from the settings file)", " (the default)".
std::string SourceText(SettingSource source, std::string_view option) {
    switch (source) {
        case SettingSource::Option:
            return " (from " + std::string(option) + ")";
        case SettingSource::SettingsFile:
            return " (from the settings file)";
        case SettingSource::Default:
            break;
    }
    return " (the default)";
}

}  // namespace

CommandSite ResolveCommandSite(const FetchArgs& args, const std::filesystem::path& programFolder) {
    // A named file replaces the search altogether; there is no falling back to tvr.ini when it is
    // unusable.
    const FileSettings read =
        args.settingsFile ? NamedFile(*args.settingsFile) : FileTheWindowReads(programFolder);
    CommandSite site;
    site.fileRead = read.fileRead;
    site.fileLookedFor = read.fileLookedFor;
    site.fileNamed = args.settingsFile.has_value();
    site.usageError = read.usageError;
    // From here host and proxy are still empty and their sources say Default, so a caller must
    // look at usageError before using them.
    if (!site.usageError.empty())
        return site;
    site.host = args.host.value_or(read.site.host);
    site.hostSource = args.host                ? SettingSource::Option
                      : read.site.hostFromFile ? SettingSource::SettingsFile
                                               : SettingSource::Default;
    // An option that holds an empty string still counts as given: --proxy none stores "", which
    // wins over a proxy in the file and is reported as coming from --proxy. An empty proxy in the
    // file, by contrast, counts as the default.
    site.proxy = args.proxy.value_or(read.site.proxy);
    site.proxySource = args.proxy                 ? SettingSource::Option
                       : !read.site.proxy.empty() ? SettingSource::SettingsFile
                                                  : SettingSource::Default;
    SortNotes(read, args, site);
    return site;
}

std::string CommandSiteText(const CommandSite& site) {
    std::string text = "settings file: ";
    if (!site.fileRead)
        text += "none (" + PathText(site.fileLookedFor) + " does not exist)\n";
    else
        text += PathText(*site.fileRead) + (site.fileNamed ? " (from --settings)\n" : "\n");
    text += "host: " + site.host + SourceText(site.hostSource, "--host") + "\n";
    text += "proxy: " + (site.proxy.empty() ? std::string("none, direct access") : site.proxy) +
            SourceText(site.proxySource, "--proxy") + "\n";
    for (const std::string& note : site.blocking)
        text += note + "\n";
    for (const std::string& note : site.overridden)
        text += note + "\n";
    return text;
}

}  // namespace kestrova
