#pragma once
#include "common/text.h"

namespace pd {

// Cuts the text before its first NUL, unless that NUL is its very first character
// (then the text stays as it is, NUL included).
void CutAtNul(Text& text);

}  // namespace pd
