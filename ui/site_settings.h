// The site a copy harvests and the proxy it goes through, as tvr.ini names them under [Config]:
// Host (host or host:port) and Proxy (an http:// URL). An absent or empty key keeps the default;
// a value that is not valid is reported and the default is used instead.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ui/profile_file.h"

namespace kestrova {

struct InvalidSetting {
    std::string key;    // "Host" or "Proxy"
    std::string value;  // as written in the file
};

struct SiteSettings {
    std::string host;   // host[:port]
    std::string proxy;  // "http://host:port", empty for direct access
    std::vector<InvalidSetting> invalid;
};

SiteSettings ReadSiteSettings(const ProfileFile& file, std::string_view defaultHost);

}  // namespace kestrova
