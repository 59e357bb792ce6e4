#include "app/program_text.h"

#include "common/path_text.h"
#include "kestrova_config.h"

namespace kestrova {
namespace {

std::string ProblemText(ProfileProblem problem) {
    switch (problem) {
        case ProfileProblem::CannotRead:
            return "it cannot be read";
        case ProfileProblem::ZeroByte:
            return "it holds a zero byte";
        case ProfileProblem::BadUtf16:
            return "its UTF-16 text is broken";
        case ProfileProblem::None:
            break;
    }
    return {};
}

// One line for each thing wrong with the file read: not understood, a value not valid, a
// Host or Proxy line outside [Config].
std::string SettingsNotes(const ResolvedSettings& settings) {
    if (!settings.fileRead)
        return {};
    const std::string file = PathText(*settings.fileRead);
    if (settings.fileProblem != ProfileProblem::None) {
        return file + ": " + ProblemText(settings.fileProblem) +
               "; the defaults are used and the file is left as it is\n";
    }
    std::string notes;
    for (const InvalidSetting& invalid : settings.site.invalid)
        notes += file + ": " + invalid.key + "=" + invalid.value +
                 " is not valid; the default is used\n";
    for (const std::string& line : settings.site.misplaced)
        notes += file + ": " + line + " is outside [Config] and not used\n";
    return notes;
}

std::string SettingsFileLines(const ResolvedSettings& settings) {
    std::string lines = "  settings  " + PathText(settings.place.file);
    if (settings.fileRead && *settings.fileRead != settings.place.file) {
        lines += " (not there yet)\n            read from " + PathText(*settings.fileRead) +
                 " until the window first saves\n";
    } else if (!settings.fileRead) {
        lines += " (not there yet: the defaults are used)\n";
    } else {
        lines += "\n";
    }
    return lines + "            the ticks are saved there when the window closes\n";
}

}  // namespace

std::string VersionText(const ResolvedSettings& settings) {
    std::string text =
        std::string("kestrova ") + kVersion + "\ndefault site: " + kDefaultSiteHost + "\n";
    const SiteSettings& site = settings.site;
    if (settings.fileRead) {
        const std::string file = PathText(*settings.fileRead);
        if (site.hostFromFile)
            text += "site in " + file + ": " + site.host + "\n";
        if (!site.proxy.empty())
            text += "proxy in " + file + ": " + site.proxy + "\n";
    }
    return text + SettingsNotes(settings);
}

std::string HelpText(const ResolvedSettings& settings) {
    const SiteSettings& site = settings.site;
    std::string text =
        "Usage: kestrova [--help | --version]\n"
        "\n"
        "Opens the Kestrova window: tick prefectures and categories, choose a CSV file, and the\n"
        "directory site's matching entries are saved in it. kestrova-fetch runs the same\n"
        "harvest from a terminal.\n"
        "\n"
        "  -h, --help     show this text and what the window reads, then exit\n"
        "  -V, --version  show the version and the site the window harvests, then exit\n"
        "\n"
        "What the window reads (Host and Proxy under [Config] in the settings file):\n";
    text += SettingsFileLines(settings);
    text += "  Host      " + site.host + (site.hostFromFile ? "\n" : " (the default)\n");
    text += "  Proxy     " +
            (site.proxy.empty() ? std::string("none: the site is reached directly") : site.proxy) +
            "\n";
    const std::string notes = SettingsNotes(settings);
    return notes.empty() ? text : text + "\n" + notes;
}

std::string UsageErrorText(const std::string& stray) {
    return "kestrova: unknown argument '" + stray + "'\nTry 'kestrova --help'.\n";
}

}  // namespace kestrova
