// The site a copy harvests and the proxy it goes through, as tvr.ini names them under [Config]:
// Host (host or host:port) and Proxy (an http:// URL). An absent or empty key keeps the default;
// a value that is not valid is reported and the default is used instead, and so is a Host or
// Proxy line outside [Config], which the window never reads.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "settings/profile_file.h"
#include "settings/settings_place.h"

namespace kestrova {

// Longer values are refused unread: no host name or proxy address comes near this.
inline constexpr std::size_t kLongestSettingValue = 300;

struct InvalidSetting {
    std::string key;    // "Host" or "Proxy"
    std::string value;  // as written in the file, shortened by ShortenedForDisplay
};

// A Host or Proxy line outside [Config], as written (shortened), which is not used.
struct MisplacedSetting {
    std::string key;  // "Host" or "Proxy"
    std::string line;
};

struct SiteSettings {
    std::string host;           // host[:port]
    bool hostFromFile = false;  // the file named a valid host (else `host` is the default)
    std::string proxy;          // "http://host:port" (normalised once, here), empty for direct
    std::vector<InvalidSetting> invalid;
    std::vector<MisplacedSetting> misplaced;
    std::string defaultHost{};  // the build's site, used while the file names none
};

// Host accepts what people paste for a site (site_address.h: HostOfAddress), Proxy a proxy
// with or without "http://" (ProxyOfAddress).
SiteSettings ReadSiteSettings(const ProfileFile& file, std::string_view defaultHost);

// Writes Host and Proxy (as given: empty keeps the default and direct access) into the tvr.ini
// of `place`, keeping every other line of the file it starts from. Throws ProfileWriteError when
// the file cannot be written, or when the file to start from could not be understood (it is kept
// as it is).
void SaveSiteSettings(const SettingsPlace& place, std::string_view host, std::string_view proxy);

// `text` (UTF-8) cut to its first few dozen characters, with "…" in place of the rest, so that
// a message tells a value without growing with it.
std::string ShortenedForDisplay(std::string_view text);

}  // namespace kestrova
