// Fonts and pixel positions of the main window: one place for the numbers of the layout.
#pragma once

#include <QFont>
#include <QIcon>
#include <QRect>

namespace kestrova::form {

inline constexpr int kClientWidth = 324;
inline constexpr int kClientHeight = 288;

inline constexpr int kFormFontPixels = 12;
inline constexpr int kListFontPixels = 13;
inline constexpr int kListRowHeight = 16;

inline constexpr QRect kStartButton{8, 184, 180, 32};
inline constexpr QRect kCancelButton{8, 218, 180, 32};
inline constexpr QRect kProgressBar{0, 272, 324, 16};
inline constexpr QRect kSelectAllCategories{11, 8, 90, 17};
inline constexpr QRect kCategoryList{8, 28, 180, 148};
inline constexpr QRect kSelectAllPrefectures{199, 8, 110, 17};
inline constexpr QRect kPrefectureList{196, 28, 120, 228};

// The status line keeps its right edge and grows to the left with its text.
inline constexpr int kStatusRight = 316;
inline constexpr int kStatusTop = 259;
inline constexpr int kStatusHeight = 12;

// The Japanese Gothic face at `pixels` height: the Windows face where installed, else the IPA or
// Noto face that Debian ships.
QFont GothicFont(int pixels);

// The program's own icon: the packaged one, compiled in, so that window managers without the
// desktop entry show it too (PNGs drawn from the SVG by tools/render-icon: no SVG plugin needed).
QIcon ProgramIcon();

}  // namespace kestrova::form
