// Writes common/cp932_table.cpp, the compiled-in CP932 table, from the C library's CP932
// converter. Run it on Linux (glibc) after a converter change; the table test reruns it and
// compares, so the committed table never drifts from its source unnoticed.
//
//   cp932_table_gen > common/cp932_table.cpp
#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/cp932_table.h"

namespace {

using kestrova::cp932::DoubleByteIndex;
using kestrova::cp932::IsLeadByte;
using kestrova::cp932::kDoubleByteCount;
using kestrova::cp932::kNoCharacter;
using kestrova::cp932::kTrailFirst;
using kestrova::cp932::kTrailLast;

// Single bytes that Windows' code page 932 maps and the C library's CP932 leaves out: taken
// in both ways, so the table agrees with Windows on every code it defines.
struct WindowsSingleByte {
    unsigned char byte;
    std::uint16_t unit;
};
constexpr WindowsSingleByte kWindowsSingleBytes[] = {
    {0x80, 0x0080}, {0xA0, 0xF8F0}, {0xFD, 0xF8F1}, {0xFE, 0xF8F2}, {0xFF, 0xF8F3},
};

class Converter {
  public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (Ok())
            iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool Ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // The whole of `in` converted in one go; nothing when any byte of it is refused.
    bool Convert(std::string_view in, std::string& out) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        std::string input(in);
        char* inPtr = input.data();
        std::size_t inLeft = input.size();
        char buffer[16];
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        if (iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) ||
            inLeft != 0)
            return false;
        out.assign(buffer, static_cast<std::size_t>(outPtr - buffer));
        return true;
    }

  private:
    iconv_t cd_;
};

// One UTF-16 code unit from CP932 bytes; kNoCharacter when they are no single character.
std::uint16_t Decode(Converter& toUtf16, std::string_view bytes) {
    std::string out;
    if (!toUtf16.Convert(bytes, out) || out.size() != 2)
        return kNoCharacter;
    return static_cast<std::uint16_t>(static_cast<unsigned char>(out[0]) |
                                      static_cast<unsigned char>(out[1]) << 8);
}

// The CP932 code of a code unit (below 0x100 for one byte); 0 when it has none.
std::uint16_t Encode(Converter& toCp932, std::uint32_t unit) {
    if (unit == 0 || (unit >= 0xD800 && unit <= 0xDFFF))
        return 0;
    const char utf16[2] = {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
    std::string out;
    if (!toCp932.Convert(std::string_view(utf16, 2), out))
        return 0;
    if (out.size() == 1)
        return static_cast<unsigned char>(out[0]);
    if (out.size() == 2)
        return static_cast<std::uint16_t>(static_cast<unsigned char>(out[0]) << 8 |
                                          static_cast<unsigned char>(out[1]));
    return 0;
}

void PrintArray(const char* declaration, const std::vector<std::uint16_t>& values) {
    std::printf("%s = {\n", declaration);
    for (std::size_t i = 0; i < values.size(); ++i)
        std::printf("%s0x%04X,%s", i % 12 == 0 ? "    " : " ", values[i],
                    i % 12 == 11 || i + 1 == values.size() ? "\n" : "");
    std::printf("};\n\n");
}

}  // namespace

int main() {
    Converter toUtf16("UTF-16LE", "CP932");
    Converter toCp932("CP932", "UTF-16LE");
    if (!toUtf16.Ok() || !toCp932.Ok()) {
        std::fprintf(stderr, "cp932_table_gen: this C library has no CP932 converter\n");
        return 1;
    }

    std::vector<std::uint16_t> single(256, kNoCharacter);
    for (unsigned b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        single[b] = Decode(toUtf16, std::string_view(&byte, 1));
        if (IsLeadByte(static_cast<unsigned char>(b)) && single[b] != kNoCharacter) {
            std::fprintf(stderr, "cp932_table_gen: lead byte %02X decodes alone\n", b);
            return 1;
        }
    }
    for (const WindowsSingleByte& extra : kWindowsSingleBytes) {
        if (single[extra.byte] == kNoCharacter)
            single[extra.byte] = extra.unit;
    }
    std::vector<std::uint16_t> pairs(kDoubleByteCount, kNoCharacter);
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (!IsLeadByte(static_cast<unsigned char>(lead)))
            continue;
        for (unsigned trail = kTrailFirst; trail <= kTrailLast; ++trail) {
            const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            pairs[DoubleByteIndex(static_cast<unsigned char>(lead),
                                  static_cast<unsigned char>(trail))] =
                Decode(toUtf16, std::string_view(bytes, 2));
        }
    }

    // The encoder is the decoder inverted (the lowest code wins) plus the units where the
    // converter chooses otherwise or has a one-way code.
    std::vector<std::uint16_t> inverted(kestrova::cp932::kUnitCount);
    kestrova::cp932::BuildEncoder(
        std::span<std::uint16_t, kestrova::cp932::kUnitCount>(inverted.data(), inverted.size()),
        single.data(), pairs.data(), nullptr, 0);
    std::vector<std::uint16_t> overrides;
    for (std::uint32_t unit = 0; unit < 0x10000; ++unit) {
        std::uint16_t code = Encode(toCp932, unit);
        for (const WindowsSingleByte& extra : kWindowsSingleBytes) {
            if (code == 0 && extra.unit == unit)
                code = extra.byte;
        }
        if (code != inverted[unit]) {
            overrides.push_back(static_cast<std::uint16_t>(unit));
            overrides.push_back(code);
        }
    }

    std::printf(
        "// Generated by tools/cp932/cp932_table_gen from the C library's CP932 converter: do "
        "not edit.\n"
        "// The same table serves every platform, so a page converts to the same bytes "
        "everywhere.\n"
        "#include \"common/cp932_table.h\"\n\n"
        "namespace kestrova::cp932 {\n\n"
        "// clang-format off\n");
    PrintArray("const std::uint16_t kSingleByteToUnicode[256]", single);
    PrintArray("const std::uint16_t kDoubleByteToUnicode[kDoubleByteCount]", pairs);
    std::printf("// Pairs of (code unit, CP932 code); code 0: the unit has no code.\n");
    PrintArray("const std::uint16_t kEncodeOverrides[]", overrides);
    std::printf(
        "// clang-format on\n\n"
        "const std::size_t kEncodeOverrideCount = sizeof kEncodeOverrides / sizeof "
        "kEncodeOverrides[0] / 2;\n\n"
        "}  // namespace kestrova::cp932\n");
    return 0;
}
