// Byte-level text operations the page parsers are written in.
// Texts are byte strings; positions are 1-based, lengths are byte counts, all 32-bit signed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

// The text without leading and trailing bytes 0x00-0x20 (bytes from 0x80 up always stay).
std::string TrimBlanks(std::string_view text);

// At most `count` bytes of `text` from the 1-based `index` on; an index below 1 counts as 1.
std::string CopyText(std::string_view text, std::int32_t index, std::int32_t count);

// True when the bytes of `text` at `index` are exactly `literal`.
bool HeadIs(std::string_view text, std::int32_t index, std::string_view literal);

// 1-based position of the leftmost `needle` in `text` that does not start on the second byte
// of a CP932 double-byte character; 0 when there is none or either text is empty.
std::int32_t TextPos(std::string_view needle, std::string_view text);

// Every non-overlapping occurrence of `pattern` (ASCII letters matched without regard to case)
// replaced by `replacement`, scanning left to right.
std::string ReplaceAllNoCase(std::string_view text, std::string_view pattern,
                             std::string_view replacement);

// The text with every tag ("<", any bytes but ">", then ">") removed.
std::string StripTags(std::string_view text);

// A part of a text: `length` bytes from the 0-based `offset`.
struct TextPart {
    std::size_t offset = 0;
    std::size_t length = 0;
};

// The parts of `text` the operations above keep, in order: what TrimBlanks keeps; what StripTags
// keeps (joined, its result); and the parts of `text` before, between and after the occurrences
// of `pattern` that ReplaceAllNoCase finds (one more than them, possibly empty: joined by the
// replacement, its result). The operations are made of these, so a text that carries something
// beside its bytes (the page's own characters) can follow them exactly.
TextPart TrimmedPart(std::string_view text);
std::vector<TextPart> UntaggedParts(std::string_view text);
std::vector<TextPart> PartsAroundNoCase(std::string_view text, std::string_view pattern);

// The 32-bit integer the text spells (decimal, or hexadecimal after "$", "x", "0x"), else
// `fallback`.
std::int32_t ParseIntOr(std::string_view text, std::int32_t fallback);

// Decimal digits of `number`, zero-padded to at least `minDigits` digits, "-" before a negative.
std::string IntText(std::int32_t number, std::int32_t minDigits);

}  // namespace kestrova
