#pragma once
// Window layout in twips (1/1440 inch), as the windows' designs give their places and
// sizes, turned into pixels in one place.

namespace pd {

inline constexpr int kTwipsPerInch = 1440;

// A control's place in twips of its window's client area.
struct TwipsRect {
  int left, top, width, height;
};

// Pixels for a length in twips at the given dots per inch, rounded to nearest.
constexpr int TwipsToPixels(int twips, int dpi) {
  long long scaled = static_cast<long long>(twips) * dpi;
  return static_cast<int>(scaled >= 0 ? (scaled + kTwipsPerInch / 2) / kTwipsPerInch
                                      : -((-scaled + kTwipsPerInch / 2) / kTwipsPerInch));
}

}  // namespace pd
