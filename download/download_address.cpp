#include "download/download_address.h"

#include <algorithm>
#include <optional>

#include "download/download_reason.h"

namespace kestrova {
namespace {

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsSchemeChar(char c) {
    return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// A URL's parts but its fragment, which is never sent; an absent part differs from an empty one.
struct UriParts {
    std::optional<std::string_view> scheme;
    std::optional<std::string_view> authority;
    std::string_view path;
    std::optional<std::string_view> query;
};

UriParts Split(std::string_view uri) {
    UriParts parts;
    const std::size_t colon = uri.find(':');
    if (colon != std::string_view::npos && colon > 0 && IsAsciiLetter(uri[0]) &&
        colon < uri.find_first_of("/?#") &&
        std::all_of(uri.begin(), uri.begin() + static_cast<std::ptrdiff_t>(colon), IsSchemeChar)) {
        parts.scheme = uri.substr(0, colon);
        uri.remove_prefix(colon + 1);
    }
    if (uri.starts_with("//")) {
        uri.remove_prefix(2);
        const std::size_t end = std::min(uri.find_first_of("/?#"), uri.size());
        parts.authority = uri.substr(0, end);
        uri.remove_prefix(end);
    }
    const std::size_t pathEnd = std::min(uri.find_first_of("?#"), uri.size());
    parts.path = uri.substr(0, pathEnd);
    uri.remove_prefix(pathEnd);
    if (uri.starts_with('?'))
        parts.query = uri.substr(1, std::min(uri.find('#'), uri.size()) - 1);
    return parts;
}

std::string Joined(std::string_view scheme, std::optional<std::string_view> authority,
                   std::string_view path, std::optional<std::string_view> query) {
    std::string uri = std::string(scheme) + ":";
    if (authority)
        uri += "//" + std::string(*authority);
    uri += path;
    if (query)
        uri += "?" + std::string(*query);
    return uri;
}

// Bytes above 0x7F as %XX with upper-case digits, everything else as it is.
std::string EncodeHighBytes(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Needs the unsigned value, since a signed char would be negative here and pass as ASCII.
        // Byte 0xC3 becomes %C3; an existing %20 stays as it is.
        if (byte < 0x80) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0x0F];
        }
    }
    return encoded;
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return lower;
}

bool IsPlainAsciiHost(std::string_view authority) {
    // User info ends at the last @, so user@host:80 is checked as host:80, and a lone :80 has no
    // host.
    const std::size_t at = authority.rfind('@');
    const std::string_view hostAndPort =
        at == std::string_view::npos ? authority : authority.substr(at + 1);
    return !hostAndPort.empty() && hostAndPort.front() != ':' &&
           std::none_of(hostAndPort.begin(), hostAndPort.end(),
                        [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

}  // namespace

std::variant<std::string, DownloadResult> AddressToSend(std::string_view url) {
    // What no request line can carry; the site would never see such a link's real target.
    if (std::any_of(url.begin(), url.end(), [](char c) {
            return static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) == 0x7F;
        }))
        return failed::NotAnAddress();
    const UriParts parts = Split(url);
    if (!parts.scheme)
        return failed::NotAnAddress();
    const std::string scheme = Lower(*parts.scheme);
    if (scheme != "http" && scheme != "https")
        return failed::NotHttp();
    if (!parts.authority || !IsPlainAsciiHost(*parts.authority))
        return failed::NotAnAddress();
    const std::string path = parts.path.empty() ? "/" : EncodeHighBytes(parts.path);
    std::optional<std::string> query;
    if (parts.query)
        query = EncodeHighBytes(*parts.query);
    return Joined(scheme, parts.authority, path, query);
}

}  // namespace kestrova
