#include "settings/site_settings.h"

#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "common/path_text.h"

#include "settings/settings_place.h"
#include "site/site_address.h"

namespace kestrova {

namespace {

constexpr std::string_view kHostKey = "Host";
constexpr std::string_view kProxyKey = "Proxy";
constexpr std::size_t kShownCharacters = 60;

bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

void RecordInvalid(SiteSettings& settings, std::string_view key, std::string_view value) {
    settings.invalid.push_back({std::string(key), ShortenedForDisplay(value)});
}

void RecordMisplaced(SiteSettings& settings, const ProfileFile& file, std::string_view key) {
    for (const std::string& line : file.KeyLinesOutside(kSettingsSection, key))
        settings.misplaced.push_back({std::string(key), ShortenedForDisplay(line)});
}

}  // namespace

SiteSettings ReadSiteSettings(const ProfileFile& file, std::string_view defaultHost) {
    SiteSettings settings{std::string(defaultHost), false, {}, {}, {}, std::string(defaultHost)};
    const std::string host = file.ReadString(kSettingsSection, kHostKey, "");
    const std::optional<std::string> hostInUse =
        host.size() <= kLongestSettingValue ? HostOfAddress(host) : std::nullopt;
    if (hostInUse) {
        settings.host = *hostInUse;
        settings.hostFromFile = true;
    } else if (!host.empty()) {
        RecordInvalid(settings, kHostKey, host);
    }
    const std::string proxy = file.ReadString(kSettingsSection, kProxyKey, "");
    const std::optional<std::string> url =
        proxy.size() <= kLongestSettingValue ? ProxyOfAddress(proxy) : std::nullopt;
    if (url) {
        settings.proxy = *url;
    } else if (!proxy.empty()) {
        RecordInvalid(settings, kProxyKey, proxy);
    }
    RecordMisplaced(settings, file, kHostKey);
    RecordMisplaced(settings, file, kProxyKey);
    return settings;
}

void SaveSiteSettings(const SettingsPlace& place, std::string_view host, std::string_view proxy) {
    std::error_code error;
    if (!place.inProgramFolder)
        std::filesystem::create_directories(place.file.parent_path(), error);  // told by Save()
    // The first save in the user's folder starts from the program folder's copy.
    ProfileFile file(SettingsToRead(place).value_or(place.file));
    if (file.Problem() != ProfileProblem::None)
        throw ProfileWriteError(PathText(place.file) + " を読み取れないため、書き換えません");
    file.SetPath(place.file);
    // An empty value keeps the default; a key the file never had gets no empty line.
    constexpr std::string_view kAbsent = "\n";
    for (const auto& [key, value] : {std::pair{kHostKey, host}, std::pair{kProxyKey, proxy}}) {
        if (!value.empty() || file.ReadString(kSettingsSection, key, kAbsent) != kAbsent)
            file.WriteString(kSettingsSection, key, value);
    }
    file.Save();
}

std::string ShortenedForDisplay(std::string_view text) {
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (IsContinuationByte(text[at]))
            continue;
        // The count is compared before it grows, so 60 characters pass whole and the first byte of
        // the 61st ends the text; the cut never splits a character.
        if (characters++ == kShownCharacters)
            return std::string(text.substr(0, at)) + "…";
    }
    return std::string(text);
}

}  // namespace kestrova
