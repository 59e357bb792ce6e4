// The fictional words the simulated site's spots are made of.
#pragma once

#include <array>
#include <string_view>

namespace kestrova::testsite {

struct InsurerWords {
    std::string_view nameJa;
    std::string_view nameEn;
    std::string_view shortName;
};

// Two towns or wards of each prefecture, in prefecture list order.
extern const std::array<std::array<std::string_view, 2>, 47> kCities;

extern const std::array<std::string_view, 16> kTowns;
extern const std::array<std::string_view, 8> kBuildings;
extern const std::array<std::string_view, 24> kNameStems;
extern const std::array<InsurerWords, 7> kInsurers;
extern const std::array<std::string_view, 6> kHours;
extern const std::array<std::string_view, 6> kHolidays;
extern const std::array<std::string_view, 5> kServices;
extern const std::array<std::string_view, 5> kNotes;
extern const std::array<std::string_view, 8> kComments;

}  // namespace kestrova::testsite
