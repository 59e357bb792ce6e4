#include "settings/site_settings.h"

#include <optional>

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
    SiteSettings settings{std::string(defaultHost), false, {}, {}, {}};
    const std::string host = file.ReadString(kSettingsSection, kHostKey, "");
    if (host.size() <= kLongestSettingValue && IsHostAndPort(host)) {
        settings.host = host;
        settings.hostFromFile = true;
    } else if (!host.empty()) {
        RecordInvalid(settings, kHostKey, host);
    }
    const std::string proxy = file.ReadString(kSettingsSection, kProxyKey, "");
    const std::optional<std::string> url =
        proxy.size() <= kLongestSettingValue ? ProxyUrlOf(proxy) : std::nullopt;
    if (url) {
        settings.proxy = *url;
    } else if (!proxy.empty()) {
        RecordInvalid(settings, kProxyKey, proxy);
    }
    RecordMisplaced(settings, file, kHostKey);
    RecordMisplaced(settings, file, kProxyKey);
    return settings;
}

std::string ShortenedForDisplay(std::string_view text) {
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (IsContinuationByte(text[at]))
            continue;
        if (characters++ == kShownCharacters)
            return std::string(text.substr(0, at)) + "…";
    }
    return std::string(text);
}

}  // namespace kestrova
