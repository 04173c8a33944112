#pragma once
// Rectangles on the screen, for the tests of where windows and boxes open.
#include <windows.h>

#include <string>

namespace pd::test {

inline std::string RectText(const RECT& r) {
  const LONG corners[] = {r.left, r.top, r.right, r.bottom};
  const char* after[] = {",", ")-(", ",", ")"};
  std::string text = "(";
  for (int i = 0; i < 4; ++i) {
    text += std::to_string(corners[i]);
    text += after[i];
  }
  return text;
}
inline bool Inside(const RECT& r, const RECT& area) {
  return r.left >= area.left && r.top >= area.top && r.right <= area.right && r.bottom <= area.bottom;
}
inline LONG CentreX(const RECT& r) { return (r.left + r.right) / 2; }
inline LONG CentreY(const RECT& r) { return (r.top + r.bottom) / 2; }

}  // namespace pd::test
