#pragma once
// The 70-byte wrap. Widths are bytes of the system code page (see common/codepage.h):
// on Shift-JIS one byte for ASCII and half-width kana, two for other characters, and two
// for a character the code page lacks. A surrogate pair is one character, never split.
#include <cstddef>

#include "common/text.h"

namespace pd {

inline constexpr std::size_t kWrapLineBytes = 70;

// The text cut at its first NUL (see CutAtNul), then without its trailing spaces (U+0020
// only: a tab, a line break or an ideographic space ends the trim).
Text TrimForWrap(TextView text);
// Bytes the text takes in the system code page.
std::size_t LenA(TextView text);
// Cuts the (already trimmed) text into lines that close as soon as they reach 70 bytes;
// every line, the last and possibly empty one included, ends with an added CR LF.
Text WrapAtBytes(TextView text, std::size_t lineBytes = kWrapLineBytes);

}  // namespace pd
