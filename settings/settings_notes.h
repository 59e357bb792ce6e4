// What is wrong with the Host and Proxy of the settings file read, one English line each for a
// terminal ("FILE: Host=a b is not valid"), without what a front end does about it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "settings/profile_text.h"
#include "settings/site_settings.h"

namespace kestrova {

enum class NoteKind {
    FileNotUnderstood,  // the file's text could not be read: every value is the default
    NotValid,           // a Host or Proxy value that is no host or proxy
    OutsideSection,     // a Host or Proxy line outside [Config]
};

struct SettingsNote {
    NoteKind kind;
    std::string key;   // "Host" or "Proxy"; empty for a file not understood
    std::string text;  // names the file and what is wrong
};

std::vector<SettingsNote> SettingsNotes(const std::filesystem::path& file, ProfileProblem problem,
                                        const SiteSettings& site);

}  // namespace kestrova
