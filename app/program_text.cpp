/*
 * Builds the texts that main prints for --help, --version and an argument it does not know. The
 * functions return strings and print nothing themselves; main picks the stream and the exit
 * status. Help and version text both come from the same resolved settings, and both end with the
 * notes on what is wrong in the settings file, built by one shared helper. Each piece ends with
 * its own line break, so pieces can be joined as they are.
 */
#include "app/program_text.h"

#include "common/path_text.h"
#include "kestrova_config.h"
#include "settings/settings_notes.h"

namespace kestrova {
namespace {

// One line for each thing wrong with the file read: not understood, a value not valid, a
// Host or Proxy line outside [Config].
std::string SettingsNotesText(const ResolvedSettings& settings) {
    // Without a file read there is nothing to complain about, and the dereference below needs one.
    if (!settings.fileRead)
        return {};
    std::string text;
    for (const SettingsNote& note :
         SettingsNotes(*settings.fileRead, settings.fileProblem, settings.site)) {
        // There is no default case: a new NoteKind adds no line until it gets a case here.
        switch (note.kind) {
            case NoteKind::FileNotUnderstood:
                text += note.text + "; the defaults are used and the file is left as it is\n";
                break;
            case NoteKind::NotValid:
                text += note.text + "; the default is used\n";
                break;
            case NoteKind::OutsideSection:
                text += note.text + " and not used\n";
                break;
        }
    }
    return text;
}

std::string SettingsFileLines(const ResolvedSettings& settings) {
    std::string lines = "  settings  " + PathText(settings.place.file);
    // Three cases: the file read is not the one saved to, so both paths show; no file was read; or
    // both are the same and one path is enough.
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
    text += "settings file: " +
            (settings.fileRead ? PathText(*settings.fileRead)
                               : PathText(settings.place.file) + " (not there yet)") +
            "\n";
    const SiteSettings& site = settings.site;
    // The host shows only when the file set it, as the built-in default is already printed above.
    if (settings.fileRead) {
        const std::string file = PathText(*settings.fileRead);
        if (site.hostFromFile)
            text += "site in " + file + ": " + site.host + "\n";
        if (!site.proxy.empty())
            text += "proxy in " + file + ": " + site.proxy + "\n";
    }
    return text + SettingsNotesText(settings);
}

std::string HelpText(const ResolvedSettings& settings) {
    const SiteSettings& site = settings.site;
    std::string text =
        "Usage: kestrova [--help | --version]\n"
        "\n"
        "Opens the Kestrova window: tick prefectures and categories, choose an Excel\n"
        "workbook (.xlsx) or a CSV file, and the directory site's matching entries are\n"
        "saved in it. The window sets the site and a proxy too: right-click in it and\n"
        "choose 取得先の設定, or press Ctrl+,. kestrova-fetch runs the same harvest from\n"
        "a terminal.\n"
        "\n"
        "  -h, --help     show this text and what the window reads, then exit\n"
        "  -V, --version  show the version, the settings file and the site, then exit\n"
        "\n"
        "What the window reads (Host and Proxy under [Config] in the settings file):\n";
    text += SettingsFileLines(settings);
    text += "  Host      " + site.host + (site.hostFromFile ? "\n" : " (the default)\n");
    text += "  Proxy     " +
            (site.proxy.empty() ? std::string("none: the site is reached directly") : site.proxy) +
            "\n";
    // The blank line goes in only ahead of notes, so help without notes ends right after the Proxy
    // line.
    const std::string notes = SettingsNotesText(settings);
    return notes.empty() ? text : text + "\n" + notes;
}

// Needs no settings, since main reports a usage error before it resolves them.
std::string UsageErrorText(const std::string& stray) {
    return "kestrova: unknown argument '" + stray + "'\nTry 'kestrova --help'.\n";
}

}  // namespace kestrova
