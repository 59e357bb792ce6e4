/*
 * Turns a settings file's bytes into UTF-8 text and back into the encoding they came in.
 * DecodeProfile picks the encoding from the first two bytes and sends UTF-16 through Utf16ToUtf8;
 * EncodeProfile walks the UTF-8 with NextUtf8 and writes each character with AppendUtf16. The
 * byte-order mark is converted like any other character, so it comes back on encoding without
 * being stored apart.
 */
#include "settings/profile_text.h"

#include <cstddef>
#include <utility>

namespace kestrova {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The lead byte's high bits give the length and each later byte carries six bits: U+3042 takes the
// third branch and becomes E3 81 82.
void AppendUtf8(std::string& out, char32_t c) {
    auto byte = [](char32_t value) { return static_cast<char>(static_cast<unsigned char>(value)); };
    if (c < 0x80) {
        out += byte(c);
    } else if (c < 0x800) {
        out += byte(0xC0 | (c >> 6));
        out += byte(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += byte(0xE0 | (c >> 12));
        out += byte(0x80 | ((c >> 6) & 0x3F));
        out += byte(0x80 | (c & 0x3F));
    } else {
        out += byte(0xF0 | (c >> 18));
        out += byte(0x80 | ((c >> 12) & 0x3F));
        out += byte(0x80 | ((c >> 6) & 0x3F));
        out += byte(0x80 | (c & 0x3F));
    }
}

void AppendUnit(std::string& out, char32_t unit, bool bigEndian) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    out += bigEndian ? high : low;
    out += bigEndian ? low : high;
}

void AppendUtf16(std::string& out, char32_t c, bool bigEndian) {
    if (c < 0x10000) {
        AppendUnit(out, c, bigEndian);
        return;
    }
    // Twenty bits remain, ten for each surrogate: U+1F600 leaves 0xF600, which gives 0xD83D and
    // 0xDE00.
    c -= 0x10000;
    AppendUnit(out, 0xD800 + (c >> 10), bigEndian);
    AppendUnit(out, 0xDC00 + (c & 0x3FF), bigEndian);
}

// The next character of well-formed UTF-8 at `at` (moved past it), or nothing for one byte
// that does not start one.
std::optional<char32_t> NextUtf8(std::string_view text, std::size_t& at) {
    // `at` moves past the lead byte before any check, so a failure below uses up exactly one byte
    // and the callers' loops cannot stall.
    const auto lead = static_cast<unsigned char>(text[at++]);
    if (lead < 0x80)
        return lead;
    // 0x80 to 0xBF only continue a character, 0xC0 and 0xC1 could only start an overlong form, and
    // 0xF5 and up would pass U+10FFFF.
    const int length = lead >= 0xF5   ? 0
                       : lead >= 0xF0 ? 4
                       : lead >= 0xE0 ? 3
                       : lead >= 0xC2 ? 2
                                      : 0;
    if (length == 0 || at + static_cast<std::size_t>(length - 1) > text.size())
        return std::nullopt;
    // The shift keeps just the lead's payload bits: for length 3 the mask is 0x0F, so E3 gives 3.
    char32_t c = lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + static_cast<std::size_t>(i - 1)]);
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        c = (c << 6) | (next & 0x3F);
    }
    // Rejects overlong forms: E0 80 80 has a valid shape but decodes to 0, below the 0x800 that
    // three bytes must reach.
    const char32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (c < smallest || c > 0x10FFFF || IsHighSurrogate(c) || IsLowSurrogate(c))
        return std::nullopt;
    at += static_cast<std::size_t>(length - 1);
    return c;
}

std::optional<std::string> Utf16ToUtf8(std::string_view bytes, bool bigEndian,
                                       ProfileProblem& problem) {
    if (bytes.size() % 2 != 0) {
        problem = ProfileProblem::BadUtf16;
        return std::nullopt;
    }
    auto unitAt = [&](std::size_t i) -> char32_t {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? (char32_t{first} << 8) | second : (char32_t{second} << 8) | first;
    };
    std::string utf8;
    utf8.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        char32_t c = unitAt(i);
        // The bounds test comes first, so a high surrogate in the last unit is not paired with
        // bytes past the end; it falls to the branch below as unpaired.
        if (IsHighSurrogate(c) && i + 2 < bytes.size() && IsLowSurrogate(unitAt(i + 2))) {
            c = 0x10000 + ((c - 0xD800) << 10) + (unitAt(i + 2) - 0xDC00);
            i += 2;
        } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
            problem = ProfileProblem::BadUtf16;
            return std::nullopt;
        }
        if (c == 0) {
            problem = ProfileProblem::ZeroByte;
            return std::nullopt;
        }
        AppendUtf8(utf8, c);
    }
    return utf8;
}

}  // namespace

std::optional<ProfileText> DecodeProfile(std::string_view bytes, ProfileProblem& problem) {
    problem = ProfileProblem::None;
    const ProfileEncoding encoding = bytes.starts_with("\xFF\xFE")   ? ProfileEncoding::Utf16Le
                                     : bytes.starts_with("\xFE\xFF") ? ProfileEncoding::Utf16Be
                                                                     : ProfileEncoding::Bytes;
    if (encoding == ProfileEncoding::Bytes) {
        // Checked for this encoding only, since UTF-16 has a zero byte in every ASCII character;
        // there a whole zero unit is refused instead.
        if (bytes.find('\0') != std::string_view::npos) {
            problem = ProfileProblem::ZeroByte;
            return std::nullopt;
        }
        return ProfileText{encoding, std::string(bytes)};
    }
    std::optional<std::string> utf8 =
        Utf16ToUtf8(bytes, encoding == ProfileEncoding::Utf16Be, problem);
    if (!utf8)
        return std::nullopt;
    return ProfileText{encoding, std::move(*utf8)};
}

std::string EncodeProfile(const ProfileText& text) {
    if (text.encoding == ProfileEncoding::Bytes)
        return text.utf8;
    const bool bigEndian = text.encoding == ProfileEncoding::Utf16Be;
    std::string bytes;
    // Enough for any input: no UTF-8 sequence, nor a stray byte replaced by U+FFFD, yields more
    // than two bytes per byte read.
    bytes.reserve(text.utf8.size() * 2);
    for (std::size_t at = 0; at < text.utf8.size();)
        AppendUtf16(bytes, NextUtf8(text.utf8, at).value_or(kReplacement), bigEndian);
    return bytes;
}

bool EncodingHolds(ProfileEncoding encoding, std::string_view text) {
    // These bytes are written unchanged, so there is nothing to check.
    if (encoding == ProfileEncoding::Bytes)
        return true;
    for (std::size_t at = 0; at < text.size();) {
        if (!NextUtf8(text, at))
            return false;
    }
    return true;
}

}  // namespace kestrova
