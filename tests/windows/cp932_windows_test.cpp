// The compiled-in CP932 table against Windows' own code page 932 converter, both ways.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/cp932.h"

namespace kestrova::test {
namespace {

std::string Utf8Of(std::uint32_t unit) {
    std::string out;
    AppendUtf8(out, unit);
    return out;
}

// Code page 932's bytes for one unit, "?" when it has none (no best-fit stand-in).
std::string WindowsEncode(std::uint32_t unit) {
    const wchar_t wide = static_cast<wchar_t>(unit);
    char bytes[4];
    BOOL usedDefault = FALSE;
    const int n = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, &wide, 1, bytes, sizeof bytes, "?",
                                      &usedDefault);
    if (n <= 0 || usedDefault)
        return "?";
    return std::string(bytes, static_cast<std::size_t>(n));
}

// Code page 932's reading of the bytes as UTF-8; "" when they are no character.
std::string WindowsDecode(const std::string& bytes) {
    wchar_t wide[4];
    const int n = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes.data(),
                                      static_cast<int>(bytes.size()), wide, 4);
    if (n != 1)
        return "";
    return Utf8Of(static_cast<std::uint16_t>(wide[0]));
}

std::string Hex(const std::string& bytes) {
    std::string out;
    char part[4];
    for (unsigned char b : bytes) {
        std::snprintf(part, sizeof part, "%02X", b);
        out += part;
    }
    return out.empty() ? "(none)" : out;
}

// Units without a code of their own that the table writes as a near equivalent, where
// Windows (asked for no best-fit stand-ins) has none: the JIS readings of the wave dash, the
// dashes, the double bar, the yen and pound signs and the overline.
struct StandIn {
    std::uint32_t unit;
    const char* code;
};
constexpr StandIn kStandIns[] = {
    {0x00A2, "\x81\x91"}, {0x00A3, "\x81\x92"}, {0x00A5, "\x5C"},
    {0x00AC, "\x81\xCA"}, {0x2014, "\x81\x5C"}, {0x2016, "\x81\x61"},
    {0x203E, "\x7E"},     {0x2212, "\x81\x7C"}, {0x301C, "\x81\x60"},
};

TEST(Cp932WindowsTest, EncoderAgreesWithCodePage932) {
    std::vector<std::string> differences;
    for (std::uint32_t unit = 1; unit < 0x10000; ++unit) {
        if (unit >= 0xD800 && unit <= 0xDFFF)
            continue;
        const std::string ours = Utf8ToCp932(Utf8Of(unit));
        std::string expected = WindowsEncode(unit);
        for (const StandIn& standIn : kStandIns) {
            if (standIn.unit == unit && expected == "?")
                expected = standIn.code;
        }
        if (ours != expected) {
            char line[96];
            std::snprintf(line, sizeof line, "U+%04X: table %s, Windows %s", unit,
                          Hex(ours).c_str(), Hex(WindowsEncode(unit)).c_str());
            differences.push_back(line);
        }
    }
    std::string listed;
    for (const std::string& d : differences)
        listed += d + "\n";
    EXPECT_TRUE(differences.empty()) << differences.size() << " units differ:\n" << listed;
}

TEST(Cp932WindowsTest, DecoderAgreesWithCodePage932) {
    std::vector<std::string> differences;
    const auto compare = [&differences](const std::string& bytes) {
        const std::string ours = Cp932ToUtf8(bytes);
        std::string windows = WindowsDecode(bytes);
        if (windows.empty())
            return;  // no character for Windows: ours marks it, checked elsewhere
        if (ours != windows)
            differences.push_back(Hex(bytes) + ": table " + Hex(ours) + ", Windows " +
                                  Hex(windows));
    };
    for (unsigned b = 1; b < 0x100; ++b)
        compare(std::string(1, static_cast<char>(b)));
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (lead > 0x9F && lead < 0xE0)
            continue;
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail)
            compare(std::string{static_cast<char>(lead), static_cast<char>(trail)});
    }
    std::string listed;
    for (const std::string& d : differences)
        listed += d + "\n";
    EXPECT_TRUE(differences.empty()) << differences.size() << " codes differ:\n" << listed;
}

}  // namespace
}  // namespace kestrova::test
