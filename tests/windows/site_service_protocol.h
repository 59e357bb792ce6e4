// How the Windows test programs under Wine drive the simulated site the Linux side serves
// (site_service on Linux, remote_site.cpp on Windows): GET requests on loopback whose query
// names the site and the call, answered with lines of space-separated, percent-encoded fields.
//
//   /new?kind=site|hostile&seed=S&max-hits=N  (or model=none)  ->  "ID 127.0.0.1:PORT"
//   /new?kind=closed-port                                         ->  "ID 127.0.0.1:PORT"
//   /delete?id=ID                                                 ->  "ok"
//   /call?id=ID&op=OP&...                                         ->  the call's lines
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova::test::site_service {

// Where the Windows test program finds the service: "127.0.0.1:PORT".
inline constexpr const char* kAddressVariable = "KESTROVA_SITE_SERVICE";

// Every byte but the unreserved ones as %XX, so any value survives a query or a field.
inline std::string Encode(std::string_view bytes) {
    std::string text;
    for (const unsigned char c : bytes) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            text += static_cast<char>(c);
        } else {
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", c);
            text += escape;
        }
    }
    return text;
}

inline std::string Decode(std::string_view text) {
    const auto digit = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            bytes += static_cast<char>(digit(text[i + 1]) * 16 + digit(text[i + 2]));
            i += 2;
        } else {
            bytes += text[i];
        }
    }
    return bytes;
}

// The decoded fields of one answer line.
inline std::vector<std::string> Fields(std::string_view line) {
    std::vector<std::string> fields;
    while (!line.empty()) {
        const std::size_t space = line.find(' ');
        fields.push_back(Decode(line.substr(0, space)));
        line = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
    }
    return fields;
}

// The lines of an answer.
inline std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return lines;
}

}  // namespace kestrova::test::site_service
