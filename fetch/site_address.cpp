/*
 * Checks typed host and proxy addresses by their form alone, without a lookup. IsHostAndPort
 * splits off an optional port and hands the host to the DNS name or the bracketed IPv6 check;
 * ProxyUrlOf strips the scheme, relies on that same check and returns one uniform spelling.
 */
#include "fetch/site_address.h"

#include <charconv>

namespace kestrova {
namespace {

bool IsAsciiAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Dot-separated labels of letters, digits and inner hyphens (an IPv4 address is one too).
bool IsDnsName(std::string_view name) {
    if (name.empty() || name.size() > 253)
        return false;
    std::size_t labelStart = 0;
    // Runs one step past the last character so that the end closes the final label as a dot would.
    // An empty label fails, so "a..b" and "a." are both refused.
    for (std::size_t i = 0; i <= name.size(); ++i) {
        if (i < name.size() && name[i] != '.') {
            if (!IsAsciiAlnum(name[i]) && name[i] != '-')
                return false;
            continue;
        }
        const std::string_view label = name.substr(labelStart, i - labelStart);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
            return false;
        labelStart = i + 1;
    }
    return true;
}

// Looks at the brackets, the characters and the presence of a colon, not at how the groups are
// arranged. The shortest host that passes has four characters, as "[::]" does.
bool IsBracketedIpv6(std::string_view host) {
    if (host.size() < 4 || host.front() != '[' || host.back() != ']')
        return false;
    const std::string_view inside = host.substr(1, host.size() - 2);
    return inside.find(':') != inside.npos &&
           inside.find_first_not_of("0123456789abcdefABCDEF:.") == inside.npos;
}

bool IsPort(std::string_view text) {
    // At most five digits, so the number fits an int and from_chars cannot overflow.
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != text.npos)
        return false;
    int port = 0;
    std::from_chars(text.data(), text.data() + text.size(), port);
    return port >= 1 && port <= 65535;
}

}  // namespace

bool IsHostAndPort(std::string_view text) {
    // The search for the port's colon starts at the closing bracket, since an IPv6 address has
    // colons of its own: "[::1]:8080" splits into "[::1]" and "8080".
    const std::size_t bracketEnd = text.starts_with('[') ? text.find(']') : 0;
    if (bracketEnd == text.npos)
        return false;
    const std::size_t colon = text.find(':', bracketEnd);
    const std::string_view host = text.substr(0, colon);
    if (colon != text.npos && !IsPort(text.substr(colon + 1)))
        return false;
    return text.starts_with('[') ? IsBracketedIpv6(host) : IsDnsName(host);
}

std::optional<std::string> ProxyUrlOf(std::string_view text) {
    constexpr std::string_view kScheme = "http://";
    if (text.size() <= kScheme.size())
        return std::nullopt;
    for (std::size_t i = 0; i < kScheme.size(); ++i) {
        const char lower =
            (text[i] >= 'A' && text[i] <= 'Z') ? static_cast<char>(text[i] + 32) : text[i];
        if (lower != kScheme[i])
            return std::nullopt;
    }
    std::string_view authority = text.substr(kScheme.size());
    if (authority.ends_with('/'))
        authority.remove_suffix(1);
    if (!IsHostAndPort(authority))
        return std::nullopt;
    const bool hasPort =
        authority.find(':', authority.starts_with('[') ? authority.find(']') : 0) != authority.npos;
    return std::string(kScheme) + std::string(authority) + (hasPort ? "" : ":80");
}

}  // namespace kestrova
