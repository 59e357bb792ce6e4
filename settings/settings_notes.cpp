#include "settings/settings_notes.h"

#include "common/path_text.h"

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
        // No default label, so a compiler that warns about unhandled enum values can point out a
        // new problem that has no text here.
        case ProfileProblem::None:
            break;
    }
    return {};
}

// The right form of a value, shown beside one that is not valid.
std::string ExampleOf(const std::string& key) {
    return key == "Proxy" ? "e.g. Proxy=http://proxy.example.jp:8080"
                          : "e.g. Host=directory.example.jp or Host=http://directory.example.jp/";
}

}  // namespace

std::vector<SettingsNote> SettingsNotes(const std::filesystem::path& file, ProfileProblem problem,
                                        const SiteSettings& site) {
    const std::string name = PathText(file);
    if (problem != ProfileProblem::None)
        return {{NoteKind::FileNotUnderstood, {}, name + ": " + ProblemText(problem)}};
    std::vector<SettingsNote> notes;
    for (const InvalidSetting& invalid : site.invalid)
        notes.push_back({NoteKind::NotValid, invalid.key,
                         name + ": " + invalid.key + "=" + invalid.value + " is not valid (" +
                             ExampleOf(invalid.key) + ")"});
    for (const MisplacedSetting& misplaced : site.misplaced)
        notes.push_back({NoteKind::OutsideSection, misplaced.key,
                         name + ": " + misplaced.line + " is outside [Config]"});
    return notes;
}

}  // namespace kestrova
