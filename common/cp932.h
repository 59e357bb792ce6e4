// Conversion between the site's UTF-8 and CP932, the code page of everything Kestrova writes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kestrova {

// UTF-8 page bytes to CP932. Forms are decoded leniently (only the lead byte's 0x80 and 0x20
// bits and the continuation bytes' range are checked); a form that is cut short or has a bad
// continuation byte makes the whole result empty. A well-formed four-byte character becomes
// "?", as does every code unit without a CP932 code, a unit of value 0 and a lenient form worth
// CR or LF, so the result never holds a zero byte and no line break that the input did not.
std::string Utf8ToCp932(std::string_view text);

// Utf8ToCp932 one character at a time: `take` gets, in order, the CP932 bytes of each character
// and the character the conversion read there: the code point of a well-formed four-byte form,
// the value of a lenient form, except U+FFFD where the value cannot stand in a text (0, CR, LF, a
// surrogate, U+FFFE, U+FFFF; its CP932 bytes are "?" then). Joined, the bytes are
// Utf8ToCp932(text). False, after some calls perhaps, when the text is malformed (the conversion
// gives the empty text).
bool Utf8ToCp932Characters(std::string_view text,
                           const std::function<void(std::string_view, char32_t)>& take);

// CP932 to UTF-8, for showing engine texts on screen or in a terminal; undecodable bytes
// become U+FFFD.
std::string Cp932ToUtf8(std::string_view text);

// Appends the UTF-8 form of one code point (a UTF-16 code unit, or one beyond U+FFFF) to `out`.
void AppendUtf8(std::string& out, std::uint32_t point);

}  // namespace kestrova
