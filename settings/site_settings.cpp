#include "settings/site_settings.h"

#include <optional>

#include "fetch/site_address.h"
#include "settings/settings_place.h"

namespace kestrova {

namespace {

constexpr std::string_view kHostKey = "Host";
constexpr std::string_view kProxyKey = "Proxy";

}  // namespace

SiteSettings ReadSiteSettings(const ProfileFile& file, std::string_view defaultHost) {
    SiteSettings settings{std::string(defaultHost), false, {}, {}};
    const std::string host = file.ReadString(kSettingsSection, kHostKey, "");
    if (IsHostAndPort(host)) {
        settings.host = host;
        settings.hostFromFile = true;
    } else if (!host.empty()) {
        settings.invalid.push_back({std::string(kHostKey), host});
    }
    const std::string proxy = file.ReadString(kSettingsSection, kProxyKey, "");
    if (const std::optional<std::string> url = ProxyUrlOf(proxy)) {
        settings.proxy = *url;
    } else if (!proxy.empty()) {
        settings.invalid.push_back({std::string(kProxyKey), proxy});
    }
    return settings;
}

}  // namespace kestrova
