// Conversion between the site's UTF-8 and CP932, the code page of everything Kestrova writes.
#pragma once

#include <cstddef>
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

// Utf8ToCp932 one character at a time: the CP932 bytes of the character at `at` and the
// character the conversion read there: the code point of a well-formed four-byte form, the value
// of a lenient form, except U+FFFD where the value cannot stand in a text (0, CR, LF, a
// surrogate, U+FFFE, U+FFFF; its CP932 bytes are "?" then). `at` moves past it. Joined over a
// text, the bytes are Utf8ToCp932(text). False when the form there is malformed (the conversion
// gives the empty text).
struct ConvertedCharacter {
    std::string_view cp932;  // its one or two bytes, in `buffer`
    char32_t character = 0;
    char buffer[2] = {};

    ConvertedCharacter() = default;
    ConvertedCharacter(const ConvertedCharacter&) = delete;
    ConvertedCharacter& operator=(const ConvertedCharacter&) = delete;
};
bool NextConvertedCharacter(std::string_view text, std::size_t& at, ConvertedCharacter& next);

// CP932 to UTF-8, for showing engine texts on screen or in a terminal; undecodable bytes
// become U+FFFD.
std::string Cp932ToUtf8(std::string_view text);

// Appends the UTF-8 form of one code point (a UTF-16 code unit, or one beyond U+FFFF) to `out`.
void AppendUtf8(std::string& out, std::uint32_t point);

}  // namespace kestrova
