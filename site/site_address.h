// The syntax of the site's host and of a proxy URL, checked before they become part of a URL.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrova {

// HOST or HOST:PORT: a DNS name, an IPv4 address or a bracketed IPv6 address, and a port from
// 1 to 65535. Nothing that could change a URL's path, query or authority passes.
bool IsHostAndPort(std::string_view text);

// "http://HOST[:PORT][/]" as the proxy to hand the download, "http://HOST:PORT" (port 80 when
// none is given); nothing for any other form (another scheme, a user name, a path).
std::optional<std::string> ProxyUrlOf(std::string_view text);

// The site's HOST[:PORT] in what people paste for it: a bare host or host:port, or a web
// address "http://HOST[:PORT]/..." (the scheme in any case), each perhaps with a path, a query
// and blanks around it. Nothing for any other form (https://, a user name, no host).
std::optional<std::string> HostOfAddress(std::string_view text);

// A proxy as people paste it: ProxyUrlOf's forms, or HOST:PORT without "http://"; blanks
// around it and a trailing "/" are dropped.
std::optional<std::string> ProxyOfAddress(std::string_view text);

}  // namespace kestrova
