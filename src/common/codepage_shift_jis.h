#pragma once
// The byte form of Shift-JIS (code page 932), which both platforms' converters share: a
// lead byte and a trail byte always take one character's place together. A place that
// the code page leaves empty (rows 9-15, the ends of rows, rows 85-88 and 93-94) reads as
// one U+FFFD for its two bytes on every platform, so that what follows stays in its
// column; the real "・" (81 45) stays what it is.
namespace pd::codepage {

inline constexpr unsigned kShiftJis = 932;

constexpr bool IsShiftJisLead(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

constexpr bool IsShiftJisTrail(unsigned char b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

}  // namespace pd::codepage
