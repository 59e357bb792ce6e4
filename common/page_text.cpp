#include "common/page_text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {
namespace {

bool IsBlank(char c) {
    // The cast matters where char is signed: 0x83 would otherwise be negative and count as a
    // blank.
    return static_cast<unsigned char>(c) <= 0x20;
}

bool IsCp932LeadByte(char c) {
    const auto b = static_cast<unsigned char>(c);
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

char UpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string UpperAscii(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        c = UpperAscii(c);
    return upper;
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::int32_t ToInt32(std::size_t n) {
    return static_cast<std::int32_t>(n);
}

}  // namespace

TextPart TrimmedPart(std::string_view text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && IsBlank(text[first]))
        ++first;
    while (last > first && IsBlank(text[last - 1]))
        --last;
    return {first, last - first};
}

std::string TrimBlanks(std::string_view text) {
    const TextPart kept = TrimmedPart(text);
    return std::string(text.substr(kept.offset, kept.length));
}

std::string CopyText(std::string_view text, std::int32_t index, std::int32_t count) {
    // An index past the end returns here, since substr throws for a start beyond the text. The
    // count is not shortened when a low index is raised: "abc" with index -1 and count 2 gives
    // "ab".
    if (index > ToInt32(text.size()) || count < 1)
        return {};
    if (index < 1)
        index = 1;
    return std::string(
        text.substr(static_cast<std::size_t>(index - 1), static_cast<std::size_t>(count)));
}

bool HeadIs(std::string_view text, std::int32_t index, std::string_view literal) {
    // CopyText(text, index, literal's length) == literal, without the copy: the parsers ask
    // this of every page line.
    if (literal.empty() || index > ToInt32(text.size()))
        return literal.empty();
    const auto from = static_cast<std::size_t>(std::max(index, 1) - 1);
    // Near the end substr yields fewer bytes than the literal has, so the comparison fails without
    // a length check.
    return text.substr(from, literal.size()) == literal;
}

std::int32_t TextPos(std::string_view needle, std::string_view text) {
    if (needle.empty() || text.empty())
        return 0;
    // An odd run of lead bytes right before a hit means it starts on a second byte. The run is
    // counted forward, once over the text, so a line full of false hits stays linear.
    std::size_t counted = 0;  // text[0, counted) has been counted
    std::size_t leads = 0;    // the run of lead bytes that ends at `counted`
    for (std::size_t start = 0;;) {
        const std::size_t found = text.find(needle, start);
        if (found == std::string_view::npos)
            return 0;
        for (; counted < found; ++counted)
            leads = IsCp932LeadByte(text[counted]) ? leads + 1 : 0;
        // In the bytes 83 5C 5C, a search for 5C first hits offset 1 after a run of one lead byte,
        // which is odd, so the hit is skipped. That 5C then resets the run, and offset 2 is
        // returned as position 3.
        if (leads % 2 == 0)
            return ToInt32(found + 1);
        start = found + 1;
    }
}

std::vector<TextPart> PartsAroundNoCase(std::string_view text, std::string_view pattern) {
    if (text.empty())
        return {TextPart{}};
    const std::string searchCopy = UpperAscii(text);
    const std::string patternCopy = UpperAscii(pattern);
    std::vector<TextPart> parts;
    std::size_t offset = 0;  // what has been dropped from the rest and from the search copy
    while (offset < text.size()) {
        const std::string_view searchRest = std::string_view(searchCopy).substr(offset);
        const std::int32_t p = TextPos(patternCopy, searchRest);
        if (p == 0)
            break;
        parts.push_back({offset, static_cast<std::size_t>(p - 1)});
        offset += static_cast<std::size_t>(p - 1) + pattern.size();
    }
    // An occurrence that ends the text leaves an empty last part.
    parts.push_back({offset, text.size() - offset});
    return parts;
}

std::string ReplaceAllNoCase(std::string_view text, std::string_view pattern,
                             std::string_view replacement) {
    std::string result;
    const std::vector<TextPart> parts = PartsAroundNoCase(text, pattern);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            result.append(replacement);
        result.append(text.substr(parts[i].offset, parts[i].length));
    }
    return result;
}

std::vector<TextPart> UntaggedParts(std::string_view text) {
    std::vector<TextPart> parts;
    std::size_t scan = 0;
    for (;;) {
        // The first "<" with a ">" anywhere after it opens the leftmost tag; if the first "<"
        // has none, no later one has either.
        const std::size_t open = text.find('<', scan);
        const std::size_t close = open == std::string_view::npos ? open : text.find('>', open + 1);
        if (close == std::string_view::npos)
            break;
        if (open > scan)
            parts.push_back({scan, open - scan});
        scan = close + 1;
    }
    if (scan < text.size())
        parts.push_back({scan, text.size() - scan});
    return parts;
}

std::string StripTags(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (const TextPart& part : UntaggedParts(text))
        result.append(text.substr(part.offset, part.length));
    return result;
}

std::int32_t ParseIntOr(std::string_view text, std::int32_t fallback) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::string_view rest = text.substr(i);
    if (rest.empty())
        return fallback;

    std::size_t prefix = 0;
    if (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X') {
        prefix = 1;
    } else if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
        prefix = 2;
    }
    if (prefix > 0) {
        const std::string_view digits = rest.substr(prefix);
        if (digits.empty())
            return fallback;
        std::uint32_t value = 0;
        for (char c : digits) {
            const int d = HexDigitValue(c);
            // Above 0x0FFFFFFF one more digit would not fit in 32 bits. "$FFFFFFFF" still passes
            // and comes out as -1.
            if (d < 0 || value > 0x0FFFFFFFu)
                return fallback;
            value = value * 16u + static_cast<std::uint32_t>(d);
        }
        if (negative)
            value = 0u - value;
        return static_cast<std::int32_t>(value);
    }

    // The negative side reaches one further: 2147483648 is accepted only after a minus. Testing
    // after each digit also keeps `magnitude` from overflowing on long input.
    const std::int64_t limit =
        negative ? -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min())
                 : std::numeric_limits<std::int32_t>::max();
    std::int64_t magnitude = 0;
    for (char c : rest) {
        if (c < '0' || c > '9')
            return fallback;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > limit)
            return fallback;
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

std::string IntText(std::int32_t number, std::int32_t minDigits) {
    // Widened first, because negating the lowest 32-bit value would overflow. The sign is not
    // counted in `minDigits`: -5 with 3 gives "-005".
    const std::int64_t wide = number;
    std::string digits = std::to_string(wide < 0 ? -wide : wide);
    if (ToInt32(digits.size()) < minDigits) {
        digits.insert(0, static_cast<std::size_t>(minDigits) - digits.size(), '0');
    }
    return wide < 0 ? "-" + digits : digits;
}

}  // namespace kestrova
