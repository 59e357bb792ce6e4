#include "site/site_address.h"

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

bool IsHexPiece(std::string_view text) {
    return !text.empty() && text.size() <= 4 &&
           text.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
}

// 0 to 255 in decimal, without a leading zero.
bool IsDecimalOctet(std::string_view text) {
    if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != text.npos ||
        (text.size() > 1 && text.front() == '0'))
        return false;
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value <= 255;
}

bool IsIpv4Address(std::string_view text) {
    for (int octet = 0; octet < 4; ++octet) {
        const std::size_t dot = text.find('.');
        if ((dot == text.npos) != (octet == 3) || !IsDecimalOctet(text.substr(0, dot)))
            return false;
        text.remove_prefix(dot == text.npos ? text.size() : dot + 1);
    }
    return true;
}

// The 16-bit pieces a colon-separated list stands for (an IPv4 address at its end counts two
// when `ipv4Tail`); -1 when it is malformed.
int PiecesOf(std::string_view list, bool ipv4Tail) {
    int pieces = 0;
    while (!list.empty()) {
        const std::size_t colon = list.find(':');
        const std::string_view item = list.substr(0, colon);
        if (colon == list.npos && ipv4Tail && item.find('.') != item.npos)
            return IsIpv4Address(item) ? pieces + 2 : -1;
        if (!IsHexPiece(item) || colon + 1 == list.size())
            return -1;
        ++pieces;
        list.remove_prefix(colon == list.npos ? list.size() : colon + 1);
    }
    return pieces;
}

// An IPv6 address in its text forms: eight pieces, or fewer around one "::", the last two
// perhaps as an IPv4 address. No zone: a URL could not carry it as written.
bool IsIpv6Address(std::string_view text) {
    const std::size_t gap = text.find("::");
    if (gap == text.npos)
        return PiecesOf(text, true) == 8;
    if (text.find("::", gap + 1) != text.npos)
        return false;
    const int before = PiecesOf(text.substr(0, gap), false);
    const int after = PiecesOf(text.substr(gap + 2), true);
    return before >= 0 && after >= 0 && before + after <= 7;
}

bool IsBracketedIpv6(std::string_view host) {
    return host.size() >= 2 && host.front() == '[' && host.back() == ']' &&
           IsIpv6Address(host.substr(1, host.size() - 2));
}

bool IsPort(std::string_view text) {
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != text.npos)
        return false;
    int port = 0;
    std::from_chars(text.data(), text.data() + text.size(), port);
    return port >= 1 && port <= 65535;
}

std::string_view WithoutBlanks(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == text.npos)
        return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// Whether `text` starts with `scheme` ("http://"), letters in any case.
bool StartsWithScheme(std::string_view text, std::string_view scheme) {
    if (text.size() < scheme.size())
        return false;
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        const char lower =
            (text[i] >= 'A' && text[i] <= 'Z') ? static_cast<char>(text[i] + 32) : text[i];
        if (lower != scheme[i])
            return false;
    }
    return true;
}

constexpr std::string_view kHttp = "http://";

}  // namespace

bool IsHostAndPort(std::string_view text) {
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
    if (text.size() <= kHttp.size() || !StartsWithScheme(text, kHttp))
        return std::nullopt;
    std::string_view authority = text.substr(kHttp.size());
    if (authority.ends_with('/'))
        authority.remove_suffix(1);
    if (!IsHostAndPort(authority))
        return std::nullopt;
    const bool hasPort =
        authority.find(':', authority.starts_with('[') ? authority.find(']') : 0) != authority.npos;
    return std::string(kHttp) + std::string(authority) + (hasPort ? "" : ":80");
}

std::optional<std::string> HostOfAddress(std::string_view text) {
    text = WithoutBlanks(text);
    if (StartsWithScheme(text, kHttp))
        text.remove_prefix(kHttp.size());
    // The site's pages come from the paths the run builds; whatever path was pasted goes.
    text = text.substr(0, text.find_first_of("/?#"));
    if (!IsHostAndPort(text))
        return std::nullopt;
    return std::string(text);
}

std::optional<std::string> ProxyOfAddress(std::string_view text) {
    text = WithoutBlanks(text);
    // Without its scheme a proxy is written with its port: a lone word ("None") is no proxy.
    if (text.find("://") == text.npos) {
        const std::string_view hostAndPort =
            text.ends_with('/') ? text.substr(0, text.size() - 1) : text;
        const std::size_t bracketEnd = hostAndPort.starts_with('[') ? hostAndPort.find(']') : 0;
        if (bracketEnd == text.npos || hostAndPort.find(':', bracketEnd) == text.npos)
            return std::nullopt;
        return ProxyUrlOf(std::string(kHttp) + std::string(text));
    }
    return ProxyUrlOf(text);
}

}  // namespace kestrova
