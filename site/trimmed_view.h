// A view of a line without its leading and trailing bytes 0x00-0x20: the bytes TrimBlanks
// keeps, without copying them. The parsers test every page line this way.
#pragma once

#include <string_view>

namespace kestrova {

inline std::string_view TrimmedView(std::string_view text) {
    const auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

}  // namespace kestrova
