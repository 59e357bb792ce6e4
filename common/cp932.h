// Conversion between the site's UTF-8 and CP932, the code page of everything Kestrova writes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrova {

// UTF-8 page bytes to CP932. Forms are decoded leniently (only the lead byte's 0x80 and 0x20
// bits and the continuation bytes' range are checked); a form that is cut short or has a bad
// continuation byte makes the whole result empty. A well-formed four-byte character becomes
// "?", as does every code unit without a CP932 code, a unit of value 0 and a lenient form worth
// CR or LF, so the result never holds a zero byte and no line break that the input did not.
std::string Utf8ToCp932(std::string_view text);

// CP932 to UTF-8, for showing engine texts on screen or in a terminal; undecodable bytes
// become U+FFFD.
std::string Cp932ToUtf8(std::string_view text);

// Appends the UTF-8 form of one UTF-16 code unit (below U+10000) to `out`.
void AppendUtf8(std::string& out, std::uint32_t unit);

}  // namespace kestrova
