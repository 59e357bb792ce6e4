#include "common/cp932.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "common/cp932_table.h"

namespace kestrova {
namespace {

// CP932 code of every UTF-16 code unit: 0 when it has none, below 0x100 for one byte.
const std::uint16_t* TheCp932Encoder() {
    static const std::unique_ptr<std::uint16_t[]> encoder = [] {  // thread-safe once
        auto built = std::make_unique<std::uint16_t[]>(cp932::kUnitCount);
        cp932::BuildEncoder(
            std::span<std::uint16_t, cp932::kUnitCount>(built.get(), cp932::kUnitCount),
            cp932::kSingleByteToUnicode, cp932::kDoubleByteToUnicode, cp932::kEncodeOverrides,
            cp932::kEncodeOverrideCount);
        return built;
    }();
    return encoder.get();
}

bool IsContinuation(unsigned char b) {
    return b >= 0x80 && b <= 0xBF;
}

// A well-formed UTF-8 character from U+10000 to U+10FFFF: no overlong form, nothing beyond.
bool IsFourByteCharacter(const unsigned char* p, std::size_t left) {
    if (left < 4 || p[0] < 0xF0 || p[0] > 0xF4)
        return false;
    const unsigned char low = p[0] == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = p[0] == 0xF4 ? 0x8F : 0xBF;
    return p[1] >= low && p[1] <= high && IsContinuation(p[2]) && IsContinuation(p[3]);
}

// A text the page's characters can stand in: not 0, CR or LF (a field is one line), no
// surrogate half, and not the two noncharacters a workbook's XML refuses.
char32_t StandIn(std::uint32_t unit) {
    const bool unfit = unit == 0 || unit == '\r' || unit == '\n' ||
                       (unit >= 0xD800 && unit <= 0xDFFF) || unit == 0xFFFE || unit == 0xFFFF;
    return unfit ? U'\uFFFD' : static_cast<char32_t>(unit);
}

// The character at `i` of the text `p` (`n` bytes), and `i` moved past it: its CP932 bytes in
// `bytes` (`length` 1 or 2) and the character the conversion read; false when the form there is
// malformed.
inline bool ConvertOne(const std::uint16_t* table, const unsigned char* p, std::size_t n,
                       std::size_t& i, char (&bytes)[2], std::size_t& length, char32_t& character) {
    const unsigned char b = p[i];
    std::uint32_t unit = 0;
    length = 1;
    if (b < 0x80) {
        ++i;
        if (b != 0) {
            bytes[0] = static_cast<char>(b);
            character = b;
            return true;
        }
        // unit 0 becomes "?" below
    } else if (IsFourByteCharacter(p + i, n - i)) {
        // A character beyond U+FFFF (an emoji) has no CP932 code.
        bytes[0] = '?';
        character = (p[i] & 0x07u) << 18 | (p[i + 1] & 0x3Fu) << 12 | (p[i + 2] & 0x3Fu) << 6 |
                    (p[i + 3] & 0x3Fu);
        i += 4;
        return true;
    } else if ((b & 0x20) == 0) {
        if (i + 1 >= n || !IsContinuation(p[i + 1]))
            return false;
        unit = (b & 0x1Fu) * 64u + (p[i + 1] & 0x3Fu);
        i += 2;
    } else {
        if (i + 2 >= n || !IsContinuation(p[i + 1]) || !IsContinuation(p[i + 2]))
            return false;
        unit = (b & 0x0Fu) * 4096u + (p[i + 1] & 0x3Fu) * 64u + (p[i + 2] & 0x3Fu);
        i += 3;
    }
    character = StandIn(unit);
    const std::uint16_t code = table[unit];
    // A lenient form may be worth CR or LF; a field comes from one line and must stay one.
    if (code == 0 || unit == '\r' || unit == '\n') {
        bytes[0] = '?';
    } else if (code < 0x100) {
        bytes[0] = static_cast<char>(code);
    } else {
        bytes[0] = static_cast<char>(code >> 8);
        bytes[1] = static_cast<char>(code & 0xFF);
        length = 2;
    }
    return true;
}

}  // namespace

void AppendUtf8(std::string& out, std::uint32_t point) {
    if (point < 0x80) {
        out.push_back(static_cast<char>(point));
    } else if (point < 0x800) {
        out.push_back(static_cast<char>(0xC0 | point >> 6));
        out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    } else if (point < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | point >> 12));
        out.push_back(static_cast<char>(0x80 | (point >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | point >> 18));
        out.push_back(static_cast<char>(0x80 | (point >> 12 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (point >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    }
}

std::string Utf8ToCp932(std::string_view text) {
    const std::uint16_t* table = TheCp932Encoder();
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    std::string out;
    out.reserve(text.size());
    char bytes[2];
    std::size_t length = 0;
    char32_t character = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (!ConvertOne(table, p, text.size(), i, bytes, length, character))
            return {};
        out.append(bytes, length);
    }
    return out;
}

bool NextConvertedCharacter(std::string_view text, std::size_t& at, ConvertedCharacter& next) {
    std::size_t length = 0;
    if (!ConvertOne(TheCp932Encoder(), reinterpret_cast<const unsigned char*>(text.data()),
                    text.size(), at, next.buffer, length, next.character))
        return false;
    next.cp932 = std::string_view(next.buffer, length);
    return true;
}

std::string Cp932ToUtf8(std::string_view text) {
    static constexpr std::uint32_t kReplacement = 0xFFFD;
    std::string out;
    out.reserve(text.size() * 3 / 2);
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char b = p[i];
        std::uint32_t unit = cp932::kSingleByteToUnicode[b];
        std::size_t length = 1;
        if (cp932::IsLeadByte(b) && i + 1 < n && cp932::IsTrailByte(p[i + 1])) {
            unit = cp932::kDoubleByteToUnicode[cp932::DoubleByteIndex(b, p[i + 1])];
            length = 2;
        }
        if (unit == cp932::kNoCharacter) {
            // An unassigned byte or pair, or a cut-off character: one mark, and the next byte
            // is read afresh.
            unit = kReplacement;
            length = 1;
        }
        AppendUtf8(out, unit);
        i += length;
    }
    return out;
}

}  // namespace kestrova
