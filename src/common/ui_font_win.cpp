/*
 * Makes the font for a given DPI.
 */
#include "common/ui_font_win.h"

namespace pd {

UniqueGdiObject CreateUiFont(int dpi) {
  LOGFONTW lf{};
  // A negative height sets the character height without internal leading: 9 points at 96 DPI give
  // -12.
  lf.lfHeight = -MulDiv(9, dpi, 72);
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = DEFAULT_QUALITY;
  lstrcpynW(lf.lfFaceName, L"MS UI Gothic", LF_FACESIZE);
  return UniqueGdiObject(CreateFontIndirectW(&lf));
}

}  // namespace pd
