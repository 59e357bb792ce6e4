// The compiled-in CP932 table, the same on every platform: a decoder for single bytes and
// double-byte characters, and the encoder derived from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kestrova::cp932 {

inline constexpr std::uint16_t kNoCharacter = 0xFFFF;
inline constexpr unsigned kTrailFirst = 0x40;
inline constexpr unsigned kTrailLast = 0xFC;
inline constexpr std::size_t kTrailCount = kTrailLast - kTrailFirst + 1;
inline constexpr std::size_t kLeadCount = (0x9F - 0x81 + 1) + (0xFC - 0xE0 + 1);
inline constexpr std::size_t kDoubleByteCount = kLeadCount * kTrailCount;
inline constexpr std::size_t kUnitCount = 0x10000;

constexpr bool IsLeadByte(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
constexpr bool IsTrailByte(unsigned char b) {
    return b >= kTrailFirst && b <= kTrailLast;
}
// Position of a lead byte and a trail byte in kDoubleByteToUnicode.
constexpr std::size_t DoubleByteIndex(unsigned char lead, unsigned char trail) {
    const std::size_t row = lead <= 0x9F ? lead - 0x81u : lead - 0xE0u + (0x9F - 0x81 + 1);
    return row * kTrailCount + (trail - kTrailFirst);
}

// The code unit of each single byte; kNoCharacter for a lead byte or an unassigned byte.
extern const std::uint16_t kSingleByteToUnicode[256];
// The code unit of each lead/trail pair; kNoCharacter when the pair is unassigned.
extern const std::uint16_t kDoubleByteToUnicode[kDoubleByteCount];
// kEncodeOverrideCount pairs of (code unit, CP932 code) where the encoder is not the
// decoder inverted; code 0 means the unit has no code.
extern const std::uint16_t kEncodeOverrides[];
extern const std::size_t kEncodeOverrideCount;

// The CP932 code of every code unit (below 0x100 for one byte, 0 for none): the decoder
// inverted, the lowest code winning, then the overrides applied. Unit 0 never has a code.
void BuildEncoder(std::span<std::uint16_t, kUnitCount> encoder, const std::uint16_t* singleByte,
                  const std::uint16_t* doubleByte, const std::uint16_t* overrides,
                  std::size_t overrideCount);

}  // namespace kestrova::cp932
