// The site a copy harvests and the proxy it goes through, as tvr.ini names them under [Config]:
// Host (host or host:port) and Proxy (an http:// URL). An absent or empty key keeps the default;
// a value that is not valid is reported and the default is used instead.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "settings/profile_file.h"

namespace kestrova {

struct InvalidSetting {
    std::string key;    // "Host" or "Proxy"
    std::string value;  // as written in the file
};

struct SiteSettings {
    std::string host;           // host[:port]
    bool hostFromFile = false;  // the file named a valid host (else `host` is the default)
    std::string proxy;          // "http://host:port" (normalised once, here), empty for direct
    std::vector<InvalidSetting> invalid;
};

SiteSettings ReadSiteSettings(const ProfileFile& file, std::string_view defaultHost);

}  // namespace kestrova
