/*
 * Starts from the default host and direct access, and lets each key replace its default only when
 * the value passes its check.
 */
#include "ui/site_settings.h"

#include <optional>

#include "fetch/site_address.h"

namespace kestrova {

namespace {

constexpr std::string_view kSection = "Config";
constexpr std::string_view kHostKey = "Host";
constexpr std::string_view kProxyKey = "Proxy";

}  // namespace

SiteSettings ReadSiteSettings(const ProfileFile& file, std::string_view defaultHost) {
    SiteSettings settings{std::string(defaultHost), {}, {}};
    const std::string host = file.ReadString(kSection, kHostKey, "");
    if (IsHostAndPort(host)) {
        settings.host = host;
    } else if (!host.empty()) {
        // A missing key reads as "", so neither it nor an empty one is reported.
        settings.invalid.push_back({std::string(kHostKey), host});
    }
    const std::string proxy = file.ReadString(kSection, kProxyKey, "");
    // The URL that ProxyUrlOf() returns is stored here, not the file's text.
    if (const std::optional<std::string> url = ProxyUrlOf(proxy)) {
        settings.proxy = *url;
    } else if (!proxy.empty()) {
        settings.invalid.push_back({std::string(kProxyKey), proxy});
    }
    return settings;
}

}  // namespace kestrova
