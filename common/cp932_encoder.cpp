/*
 * Inverts the decoder tables into one array indexed by code unit. Single bytes claim their units
 * first, then the pairs in rising order. The overrides must come last, since they replace a claim
 * unconditionally.
 */
#include <algorithm>

#include "common/cp932_table.h"

namespace kestrova::cp932 {

void BuildEncoder(std::span<std::uint16_t, kUnitCount> encoder, const std::uint16_t* singleByte,
                  const std::uint16_t* doubleByte, const std::uint16_t* overrides,
                  std::size_t overrideCount) {
    std::fill(encoder.begin(), encoder.end(), std::uint16_t{0});
    // The first claim wins, so a unit reached from two codes keeps the lower; 0 marks a free slot.
    const auto claim = [&encoder](std::uint16_t unit, std::uint16_t code) {
        if (unit != kNoCharacter && encoder[unit] == 0)
            encoder[unit] = code;
    };
    for (unsigned b = 0; b < 256; ++b)
        claim(singleByte[b], static_cast<std::uint16_t>(b));
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (!IsLeadByte(static_cast<unsigned char>(lead)))
            continue;
        for (unsigned trail = kTrailFirst; trail <= kTrailLast; ++trail) {
            const auto index = DoubleByteIndex(static_cast<unsigned char>(lead),
                                               static_cast<unsigned char>(trail));
            claim(doubleByte[index], static_cast<std::uint16_t>(lead << 8 | trail));
        }
    }
    // Pair i lies at 2i and 2i + 1; a code of 0 withdraws the unit's claim.
    for (std::size_t i = 0; i < overrideCount; ++i)
        encoder[overrides[2 * i]] = overrides[2 * i + 1];
    encoder[0] = 0;  // a zero byte never enters a converted text
}

}  // namespace kestrova::cp932
